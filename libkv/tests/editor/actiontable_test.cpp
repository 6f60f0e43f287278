/*
 * Feeds lists of rows to the action table and follows each row from the request for its action to
 * the places that action ends up in: the menu, the controls, the returned list and the caller's
 * pointer. A recording interface stands in for the application. It makes real actions, which it
 * owns, or refuses them by name, and logs requests and control declarations in the order they
 * arrive. The tests then compare these logs with the rows, so both order and omissions count.
 */
#include "support/nullinterface.h"

#include "kv/core/translator.h"
#include "kv/editor/actiontable.h"
#include "kv/extension/extensionmanager.h"
#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Table = KV::ActionTable;

// The list ends with a null pointer. The first test compares its address, so the table has to pass
// on this very array, not a copy.
const char* const s_editors[] = {"tests", nullptr};

class Texts : public KV::Translator
{
public:
    QString trText(unsigned id) const override { return QString::number(id); }
    QString trToolTip(unsigned) const override { return {}; }
};

// Makes every action asked for but the refused ones, and keeps what each request and each
// control declaration carried.
class RecordingInterface : public KVTest::NullInterface
{
public:
    // The slot and signal are kept as byte arrays, which own their text. A null pointer turns into
    // an empty array, so a row without a slot compares equal to "".
    struct Request
    {
        const char* const* editors;
        QString name;
        const KV::Translator* translator;
        unsigned textId;
        bool checkable;
        QObject* receiver;
        QByteArray slot;
        QByteArray enable;
        bool global;
    };

    QAction* action(const char* const* editors, const QString& name, const KV::Translator* translator,
                    unsigned textId, bool checkable, QObject* receiver, const char* slot, const char* enableSignal,
                    bool global) override
    {
        // Logged before the refusal check, so a refused action still shows up among the requests.
        requests.push_back({editors, name, translator, textId, checkable, receiver, slot, enableSignal, global});
        if (refused.contains(name))
            return nullptr;
        // The owner member is the parent, so the actions live as long as this interface and tests
        // need not delete them. The object name is what entries() and findChild() identify them
        // by.
        auto* made = new QAction(name, &owner);
        made->setObjectName(name);
        made->setCheckable(checkable);
        return made;
    }
    using NullInterface::action;
    QWidget* control(const QString& name, const KV::Control& declaration) override
    {
        controlNames << name;
        // A control of another type is logged as null, which keeps both lists the same length and
        // makes a comparison with the made actions fail.
        controlActions << (declaration.type == KV::Control::ActionButton ? declaration.action : nullptr);
        return nullptr;
    }
    using NullInterface::control;

    QStringList names() const
    {
        QStringList made;
        for (const Request& request : requests)
            made << request.name;
        return made;
    }

    QObject owner;
    QSet<QString> refused;
    std::vector<Request> requests;
    QStringList controlNames;
    QList<QAction*> controlActions;
};

// Object names, "-" for a separator.
QStringList entries(const QMenu& menu)
{
    // Separators carry no object name here, so they get a mark of their own; otherwise they would
    // look like unnamed actions.
    QStringList names;
    for (const QAction* action : menu.actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

// Only its type matters to the table. Release does nothing because the test keeps the object on
// the stack.
class AnimationExporter : public KV::Extension
{
public:
    void release() override {}
    Type type() const override { return TypeAnimationExporter; }
    const char* extension() const override { return "test"; }
};

} // namespace

// Each row asks the interface for its action with the table's editors, texts and receiver,
// in row order; its place decides the menu entry and the control.
TEST(ActionTable, RowsMakeTheirActionsInOrderAndPlaceThem)
{
    RecordingInterface ui;
    Texts texts;
    QObject receiver;
    KV::Menu menu;
    QAction* open = nullptr;
    QAction* play = nullptr;
    QAction* thumb = nullptr;
    const QList<QAction*> made =
        Table(ui, s_editors, &texts, &receiver)
            .make({{Table::InMenu, "open", 10, false, SLOT(open()), SIGNAL(on(bool)), &open},
                   {Table::Separator},
                   {Table::InMenu, "play", 11, true, SLOT(play(bool)), SIGNAL(playable(bool)), &play},
                   {Table::ControlOnly, "next", 12, false, SLOT(next())},
                   {Table::ActionOnly, "thumb", 13, false, nullptr, SIGNAL(on(bool)), &thumb},
                   {Table::Separator},
                   {Table::InMenu, "close", 14}},
                  &menu);

    ASSERT_EQ(ui.names(), QStringList({"open", "play", "next", "thumb", "close"}));
    // Indexed by request, not by row: "play" is the third row but the second entry here.
    const struct
    {
        unsigned textId;
        bool checkable;
        const char* slot;
        const char* enable;
    } expected[] = {{10, false, SLOT(open()), SIGNAL(on(bool))},
                    {11, true, SLOT(play(bool)), SIGNAL(playable(bool))},
                    {12, false, SLOT(next()), ""},
                    {13, false, "", SIGNAL(on(bool))},
                    {14, false, "", ""}};
    // The names were asserted above, so there are exactly five requests and the index stays inside
    // the expected array.
    for (size_t i = 0; i < ui.requests.size(); ++i) {
        const RecordingInterface::Request& request = ui.requests.at(i);
        SCOPED_TRACE(request.name.toStdString());
        EXPECT_EQ(request.editors, s_editors);
        EXPECT_EQ(request.translator, &texts);
        EXPECT_EQ(request.receiver, &receiver);
        EXPECT_EQ(request.textId, expected[i].textId);
        EXPECT_EQ(request.checkable, expected[i].checkable);
        EXPECT_EQ(request.slot, QByteArray(expected[i].slot));
        EXPECT_EQ(request.enable, QByteArray(expected[i].enable));
        EXPECT_FALSE(request.global);
    }

    ASSERT_EQ(made.size(), 5);
    QStringList madeNames;
    for (const QAction* action : made)
        madeNames << action->objectName();
    EXPECT_EQ(madeNames, ui.names());
    EXPECT_EQ(open, made.at(0));
    EXPECT_EQ(play, made.at(1));
    // "thumb" is the fifth row but the fourth action, so it is found at index 3.
    EXPECT_EQ(thumb, made.at(3));
    EXPECT_TRUE(made.at(1)->isCheckable());
    EXPECT_FALSE(made.at(0)->isCheckable());
    // "next" and "thumb" are missing from the menu, while only "thumb" is missing from the
    // controls: an action-only row still appears in the returned list.
    EXPECT_EQ(entries(menu), QStringList({"open", "-", "play", "-", "close"}));
    EXPECT_EQ(ui.controlNames, QStringList({"open", "play", "next", "close"}));
    EXPECT_EQ(ui.controlActions, QList<QAction*>({made.at(0), made.at(1), made.at(2), made.at(4)}));
}

// Without a menu the rows still make their actions and controls.
TEST(ActionTable, WithoutAMenuOnlyTheControlsAreMade)
{
    RecordingInterface ui;
    QObject receiver;
    const QList<QAction*> made = Table(ui, s_editors, nullptr, &receiver)
                                     .make({{Table::InMenu, "open"}, {Table::Separator}, {Table::ControlOnly, "next"}},
                                           nullptr);
    // The separator row has no menu to go to and adds nothing to the result, so three rows give
    // two actions.
    EXPECT_EQ(made.size(), 2);
    EXPECT_EQ(ui.controlNames, QStringList({"open", "next"}));
}

// A row that needs an extension type is left out, field and all, until one is registered.
TEST(ActionTable, ARowNeedingAnExtensionWaitsForOne)
{
    // The unregistered case runs first, and each round has its own interface, menu and exporter.
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "registered" : "none registered");
        AnimationExporter exporter;
        if (registered)
            KV::ExtensionManager::add(&exporter);
        RecordingInterface ui;
        QObject receiver;
        KV::Menu menu;
        // The field starts at a real action rather than null. That way a field left untouched can
        // be told from one that was cleared.
        QAction unset(nullptr);
        QAction* field = &unset;
        Table(ui, s_editors, nullptr, &receiver)
            .make({{Table::InMenu, "optimize"},
                   {Table::InMenu, "export", 1, false, nullptr, nullptr, &field, KV::Extension::TypeAnimationExporter},
                   {Table::InMenu, "import_proj"}},
                  &menu);
        // The exporter dies at the end of this round, but the list is reached statically and
        // outlives it. Removing it here keeps a dangling pointer out of the list and out of later
        // tests.
        KV::ExtensionManager::list(KV::Extension::TypeAnimationExporter).removeAll(&exporter);

        const QStringList shown = registered ? QStringList({"optimize", "export", "import_proj"})
                                             : QStringList({"optimize", "import_proj"});
        EXPECT_EQ(ui.names(), shown);
        EXPECT_EQ(entries(menu), shown);
        EXPECT_EQ(ui.controlNames, shown);
        if (registered)
            EXPECT_EQ(field, ui.owner.findChild<QAction*>(QStringLiteral("export")));
        else
            EXPECT_EQ(field, &unset);
    }
}

// An action the interface does not make clears its field and gets neither entry nor control.
TEST(ActionTable, AnActionNotMadeIsLeftOut)
{
    RecordingInterface ui;
    ui.refused << QStringLiteral("play");
    QObject receiver;
    KV::Menu menu;
    QAction unset(nullptr);
    // Starts non-null, so the null checked below can only have been written by the table.
    QAction* play = &unset;
    const QList<QAction*> made = Table(ui, s_editors, nullptr, &receiver)
                                     .make({{Table::InMenu, "play", 1, true, nullptr, nullptr, &play},
                                            {Table::ControlOnly, "stop", 2, true}},
                                           &menu);
    EXPECT_EQ(play, nullptr);
    // Asserted, not just expected, because first() below needs a non-empty list. The row after the
    // refused one is still handled.
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.first()->objectName(), QStringLiteral("stop"));
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_EQ(ui.controlNames, QStringList({"stop"}));
}
