/*
 * Keeps preferences as one ordered JSON object mirrored from a file. reload() fills m_values from
 * disk and sets m_loadError when the file exists but cannot be opened or is not a JSON object.
 * Readers consult memory only and return nothing for a missing key or a wrong type. Every setter
 * builds a changed copy and hands it to write(), which saves the whole object through QSaveFile
 * and adopts it in memory only after the commit succeeds. shared() keeps one instance per default
 * path.
 */
#include "platform/preferences.h"

#include "common/errors.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace zendrel {

Preferences::Preferences(QString filePath) : m_path(std::move(filePath)) { reload(); }

QString Preferences::defaultPath() { return QDir(AppFolders::data()).filePath(QStringLiteral("preferences.json")); }

Preferences &Preferences::shared()
{
    // Rebuilt whenever defaultPath() changes, so the old instance is destroyed; references taken
    // before such a switch must not be kept across it.
    static std::unique_ptr<Preferences> instance;
    const QString path = defaultPath();
    if (!instance || instance->filePath() != path)
        instance = std::make_unique<Preferences>(path);
    return *instance;
}

void Preferences::reload()
{
    // Cleared first, so a missing file reads as an empty store with no error, and a failed read
    // leaves no stale values behind.
    m_values = nlohmann::ordered_json::object();
    m_loadError.reset();
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = QStringLiteral("No se pudieron leer las preferencias: %1").arg(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    // Parsed with exceptions off. Malformed JSON yields a discarded value, which is_object()
    // rejects just like an array or number at the top level, so both cases set m_loadError and
    // leave the store empty.
    auto parsed = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (parsed.is_object())
        m_values = std::move(parsed);
    else
        m_loadError = QStringLiteral("El archivo de preferencias no tiene un formato válido.");
}

std::optional<nlohmann::ordered_json> Preferences::value(const QString &key) const
{
    // Returns a copy of the stored JSON; the key is looked up as its UTF-8 bytes.
    const auto it = m_values.find(key.toStdString());
    if (it == m_values.end())
        return std::nullopt;
    return *it;
}

std::optional<QString> Preferences::string(const QString &key) const
{
    auto v = value(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

std::optional<QStringList> Preferences::stringList(const QString &key) const
{
    auto v = value(key);
    if (!v || !v->is_array())
        return std::nullopt;
    QStringList out;
    // One non-string element makes the whole list absent rather than shortening it, e.g. ["a", 1]
    // gives nullopt.
    for (const auto &e : *v) {
        if (!e.is_string())
            return std::nullopt;
        out << QString::fromStdString(e.get<std::string>());
    }
    return out;
}

std::optional<bool> Preferences::boolean(const QString &key) const
{
    auto v = value(key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

bool Preferences::contains(const QString &key) const { return m_values.contains(key.toStdString()); }

QStringList Preferences::keys() const
{
    QStringList out;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

void Preferences::setValue(const QString &key, nlohmann::ordered_json value)
{
    // Works on a copy, so a StorageError thrown by write() leaves m_values unchanged. An existing
    // key keeps its place in the ordered object; a new key goes last.
    auto next = m_values;
    next[key.toStdString()] = std::move(value);
    write(next);
}

void Preferences::setString(const QString &key, const QString &value) { setValue(key, value.toStdString()); }

void Preferences::setStringList(const QString &key, const QStringList &value)
{
    auto arr = nlohmann::ordered_json::array();
    for (const auto &s : value)
        arr.push_back(s.toStdString());
    setValue(key, std::move(arr));
}

void Preferences::setBool(const QString &key, bool value) { setValue(key, value); }

void Preferences::remove(const QString &key)
{
    // A missing key writes nothing, so removing the same key twice touches the disk only once.
    if (!contains(key))
        return;
    auto next = m_values;
    next.erase(key.toStdString());
    write(next);
}

void Preferences::write(const nlohmann::ordered_json &next)
{
    AppFolders::ensure(QFileInfo(m_path).absolutePath());
    // Only after a failed load: the old bytes are copied to the path plus ".unreadable", replacing
    // any earlier copy, before new content overwrites them. If that copy fails, nothing is
    // written.
    if (m_loadError && QFile::exists(m_path)) {
        // Whatever the unreadable file held stays on disk for a person to recover.
        const QString kept = m_path + QStringLiteral(".unreadable");
        QFile::remove(kept);
        if (!QFile::copy(m_path, kept))
            throw StorageError(QStringLiteral("No se pudo conservar el archivo de preferencias ilegible."));
    }
    QSaveFile file(m_path);
    // The whole object is written each time with two-space indentation, never a partial update.
    const std::string text = next.dump(2);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())
        || !file.commit())
        throw StorageError(QStringLiteral("No se pudieron guardar las preferencias: %1").arg(file.errorString()));
    // Memory follows the disk only once the file is safely replaced.
    m_values = next;
    // The file now holds valid content, so the load error is cleared and later writes stop copying
    // it aside.
    m_loadError.reset();
}

} // namespace zendrel
