#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <optional>

namespace zendrel {

// The key-value preferences store: one JSON object in a file of the data folder. Every write
// replaces the file atomically, so a crash leaves either the old or the new content.
// Values are JSON (text of any length, booleans, numbers, lists of text).
class Preferences {
public:
    explicit Preferences(QString filePath);

    // The process-wide store in AppFolders::data(); reopened when the test root changes.
    static Preferences &shared();
    static QString defaultPath();

    const QString &filePath() const { return m_path; }

    std::optional<nlohmann::ordered_json> value(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    std::optional<QStringList> stringList(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    bool contains(const QString &key) const;
    QStringList keys() const;

    // Writes go to disk before they return; they throw StorageError on failure.
    void setValue(const QString &key, nlohmann::ordered_json value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void setBool(const QString &key, bool value);
    void remove(const QString &key);

    // Drops what is in memory and reads the file again.
    void reload();

    // Set when the file exists but could not be read or parsed. Its values are then unknown, not
    // absent: callers that would record "nothing there" must not, and the next write keeps the
    // unreadable file beside the new one instead of silently replacing it.
    const std::optional<QString> &loadError() const { return m_loadError; }

private:
    void write(const nlohmann::ordered_json &next);

    QString m_path;
    nlohmann::ordered_json m_values = nlohmann::ordered_json::object();
    std::optional<QString> m_loadError;
};

} // namespace zendrel
