/*
 * Section "04" of the report form, editing the connections of the host's report. Each connection
 * has a client, an address and a performed switch that decides which of two parts shows. When
 * performed, it shows a list of sub-segment cards with an add button and the running total; when
 * not, it shows an existing-ball answer and a remark. On every refresh of the entry's form part,
 * the segment ids go to KeyedWidgets::reconcile with buildSegment as the builder. Handlers find
 * their data again by id and leave the data alone when it is gone.
 */
#include "features/reports/presentation/connection_section.h"

#include "common/uuid.h"
#include "features/reports/presentation/report_choices.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/keyed_widgets.h"
#include "ui/segmented_button.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace zendrel {

ConnectionSection::ConnectionSection(ReportFormHost &host, QWidget *parent)
    : ListSection<ConnectionWork>(host, QStringLiteral("04"), QStringLiteral("Acometidas"), QStringLiteral("Acometida"),
                                  parent)
{
}

QList<ConnectionWork> &ConnectionSection::entries() { return host().report().connections; }

ConnectionWork ConnectionSection::newEntry()
{
    ConnectionWork c;
    c.id = newUuid();
    return c;
}

void ConnectionSection::buildEntry(FormPart *body, QVBoxLayout *layout, const QString &id)
{
    const EntryRef<ConnectionWork> r = ref(id);
    auto find = r.find;
    // Drives the visibility of both parts, so exactly one of them is shown; an entry that cannot
    // be found counts as not performed.
    auto performed = [find] {
        const ConnectionWork *c = find();
        return c && c->performed;
    };

    body->addText(layout, QStringLiteral("Cliente o referencia"), r.get(&ConnectionWork::client),
                r.set(&ConnectionWork::client));
    body->addText(layout, QStringLiteral("Dirección"), r.get(&ConnectionWork::address), r.set(&ConnectionWork::address));
    body->addSwitch(layout, QStringLiteral("¿Se realizó acometida?"), r.get(&ConnectionWork::performed), [find](bool on) {
        if (ConnectionWork *c = find()) {
            c->performed = on;
            // The ball answer belongs to one state only; either way it starts again empty.
            c->noConnectionReason.clear();
        }
    });

    // Performed: the sub-sections, the add button and the total.
    auto *made = new QWidget(body);
    made->setObjectName(QStringLiteral("performedPart"));
    auto *madeLayout = new QVBoxLayout(made);
    madeLayout->setContentsMargins(0, 0, 0, 0);
    madeLayout->setSpacing(10);
    auto *segmentsLayout = new QVBoxLayout;
    segmentsLayout->setSpacing(10);
    madeLayout->addLayout(segmentsLayout);
    auto *addSegment = Buttons::create(QStringLiteral("Añadir textura / subtramo"), ButtonStyle::Outlined, IconName::Add, made);
    addSegment->setObjectName(QStringLiteral("addSegment"));
    madeLayout->addWidget(addSegment, 0, Qt::AlignLeft);
    // A missing entry shows a total of 0.
    QLabel *total = body->addDerived(madeLayout, [find] {
        const ConnectionWork *c = find();
        return QStringLiteral("Total acometida: %1 m").arg(fmt(c ? c->total() : 0));
    });
    total->setObjectName(QStringLiteral("connectionTotal"));
    layout->addWidget(made);
    body->showWhen(made, performed);

    connect(addSegment, &QPushButton::clicked, body, [body, find] {
        if (ConnectionWork *c = find()) {
            ConnectionSegment s;
            s.id = newUuid();
            // Adds a sub-segment with only a fresh id. The click builds no card itself; cards are
            // made only in the refresh handler below.
            c->segments.append(s);
        }
        body->host().changed();
    });

    // Held by a shared pointer so the refresh lambda and every copy of it keep the same keyed
    // widget list alive.
    auto segments = std::make_shared<KeyedWidgets>(segmentsLayout);
    body->onRefresh([this, find, segments, id] {
        const ConnectionWork *c = find();
        QStringList ids;
        // With the entry gone, the id list stays empty and is passed to reconcile like any other.
        if (c) {
            for (const ConnectionSegment &s : c->segments)
                ids.append(s.id);
        }
        const QList<QWidget *> parts =
            segments->reconcile(ids, [this, id](const QString &segmentId) { return buildSegment(id, segmentId); });
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // Cards are renamed by position after each reconcile, so removing the first of three
            // makes the others "Subtramo 1" and "Subtramo 2". The cast relies on the builder
            // returning Card widgets.
            static_cast<Card *>(parts[i])->setTitle(QStringLiteral("Subtramo %1").arg(i + 1));
            // Each card has its own form part, separate from the entry's body, so it is refreshed
            // here explicitly.
            if (auto *part = parts[i]->findChild<FormPart *>())
                part->refresh();
        }
    });

    // Not performed: "¿Bola existente?" (Sí, No or unanswered) and a remark.
    auto *notMade = new QWidget(body);
    notMade->setObjectName(QStringLiteral("notPerformedPart"));
    auto *notMadeLayout = new QVBoxLayout(notMade);
    notMadeLayout->setContentsMargins(0, 0, 0, 0);
    notMadeLayout->setSpacing(8);
    notMadeLayout->addWidget(Form::fieldLabel(QStringLiteral("¿Bola existente?"), notMade));
    auto *ball = new SegmentedButton({QStringLiteral("Sí"), QStringLiteral("No")}, true, notMade);
    ball->setObjectName(QStringLiteral("¿Bola existente?"));
    notMadeLayout->addWidget(ball, 0, Qt::AlignLeft);
    connect(ball, &SegmentedButton::selectionChanged, body, [body, ball, find](int index) {
        if (ConnectionWork *c = find())
            c->noConnectionReason = index < 0 ? QString() : ball->selectedText();
        body->host().changed();
    });
    body->onRefresh([ball, find] {
        const ConnectionWork *c = find();
        const QString reason = c ? c->noConnectionReason : QString();
        // Maps the stored text back to a button: "Sí" to 0, "No" to 1, and empty or any other text
        // to no selection.
        const int index = reason == QStringLiteral("Sí") ? 0 : reason == QStringLiteral("No") ? 1 : -1;
        // The button is set only when it differs from the stored answer.
        if (ball->selectedIndex() != index)
            ball->setSelectedIndex(index);
    });
    body->addText(notMadeLayout, QStringLiteral("Observación"), r.get(&ConnectionWork::noConnectionNote),
                r.set(&ConnectionWork::noConnectionNote), 3);
    layout->addWidget(notMade);
    body->showWhen(notMade, [performed] { return !performed(); });
}

QWidget *ConnectionSection::buildSegment(const QString &connectionId, const QString &segmentId)
{
    // Resolves the connection and then the segment by their ids on each call; the result is null
    // when the connection is not found.
    auto findSegment = [this, connectionId, segmentId]() -> ConnectionSegment * {
        ConnectionWork *c = findEntry(entries(), connectionId);
        return c ? findEntry(c->segments, segmentId) : nullptr;
    };
    const EntryRef<ConnectionSegment> r{findSegment};

    auto *frame = new Card;
    frame->setObjectName(QStringLiteral("segment-") + segmentId);
    frame->setTone(Card::Tone::Muted);
    frame->titleLabel()->setObjectName(QStringLiteral("segmentTitle"));
    QToolButton *close = frame->addTitleAction(IconName::Close, QStringLiteral("Quitar subtramo"),
                                               QStringLiteral("removeSegment"));

    auto *part = new FormPart(host(), frame);
    auto *fields = new QVBoxLayout(part);
    fields->setContentsMargins(0, 0, 8, 0);
    fields->setSpacing(10);
    QBoxLayout *pair = Form::sideBySide(fields);
    part->addDropDown(pair, QStringLiteral("Zona"), r.get(&ConnectionSegment::zone), report_choices::zones,
                r.set(&ConnectionSegment::zone));
    part->addDropDown(pair, QStringLiteral("Superficie"), r.get(&ConnectionSegment::surface), report_choices::surfaces,
                r.set(&ConnectionSegment::surface));
    part->addNumber(fields, QStringLiteral("Metros"), r.get(&ConnectionSegment::meters), r.set(&ConnectionSegment::meters));
    frame->addWidget(part);

    connect(close, &QToolButton::clicked, frame, [this, connectionId, segmentId] {
        if (ConnectionWork *c = findEntry(entries(), connectionId)) {
            // Removes every segment carrying this id from the data; the card itself goes away only
            // through a later reconcile.
            c->segments.removeIf([&](const ConnectionSegment &s) { return s.id == segmentId; });
        }
        host().changed();
    });
    return frame;
}

} // namespace zendrel
