/*
 * Tests how the action manager registers actions, binds keys to them and runs them. The cases
 * register actions under editor names, which become bits of a mask, and bind keys by action name;
 * one dispatch action per key sequence then picks the action to run on each press. The tables of
 * names and keys, the global actions and the current manager are static, so the fixture clears
 * them after each case. The file cases write, read and remove shortcuts.xml in the configuration
 * directory.
 */
#include "managers/actionlist.h"
#include "managers/actionmanager.h"
#include "managers/configmanager.h"
#include "actions/testtexts.h"

#include "support/messageboxcloser.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Gives texts by id: id 1 yields "text 1" as the text and "tip 1" as tool tip and status tip.
const TestTexts texts;
// A list that holds nothing but its terminator names no editor, like the empty list given to
// add().
const char* const allowAll[] = {nullptr};

// Every case starts without global actions and without keys.
class Actions : public ::testing::Test
{
protected:
    // Whatever stays in the static tables here would be met by the next case, so both the actions
    // and the keys have to go.
    ~Actions() override
    {
        manager.reset();
        KVS::ActionManager::releaseGlobal();
        dropKeys();
        // Clearing a binding keeps the action's name in this table with a null entry, so deleting
        // the dispatch actions alone doesn't empty it.
        KVS::ActionManager::m_shortcuts.clear();
        // The manager is a member and dies right after this body; the static pointer must not keep
        // its address.
        KVS::ActionManager::m_helper.m_current = nullptr;
    }

    QAction* add(std::initializer_list<const char*> editors, const char* name, unsigned id = 1)
    {
        // The manager expects an array that ends with a null pointer, so the names are copied and
        // the terminator is added. The array lives only until the call returns.
        std::vector<const char*> list(editors);
        list.push_back(nullptr);
        return manager.add(list.data(), QString::fromLatin1(name), &texts, id, false, nullptr, nullptr, nullptr);
    }

    QAction* addGlobal(std::initializer_list<const char*> editors, const char* name, unsigned id = 1)
    {
        std::vector<const char*> list(editors);
        list.push_back(nullptr);
        return KVS::ActionManager::addGlobal(list.data(), QString::fromLatin1(name), &texts, id, false, nullptr,
                                             nullptr, nullptr);
    }

    static QAction* dispatchOf(const char* keys)
    {
        // Null when no action holds these keys, since value() gives a default for an absent key.
        // The dispatch action's data() counts the names bound to it.
        return KVS::ActionManager::m_shortcutKeys.value(QKeySequence(QString::fromLatin1(keys)));
    }

    // Deleting a dispatch action takes it out of the tables.
    static void dropKeys()
    {
        // Each deletion removes an entry from the static map, so the loop runs over a copy, which
        // stays unchanged meanwhile.
        const QMap<QKeySequence, QAction*> dispatch = KVS::ActionManager::m_shortcutKeys;
        qDeleteAll(dispatch);
    }

    static QString settingsFile() { return KVS::ConfigManager::path() + QStringLiteral("/shortcuts.xml"); }

    KVS::ActionManager manager;
};

// Two actions share the name "both" here, one owned by the manager and one global, to show which
// of them each lookup returns.
TEST_F(Actions, RegistrationMasksNamesAndLookup)
{
    QAction* both = add({"reg_a", "reg_b"}, "both");
    QAction* onlyB = add({"reg_b"}, "only_b");
    QAction* anywhere = add({}, "anywhere");
    QAction* global = addGlobal({}, "both");
    QAction* globalOnly = addGlobal({"reg_c"}, "global_only");

    // editorBit() gives the position of the bit, not its value. If the two editors had bits 3 and
    // 4, the mask of "both" would be 8 | 16 = 24.
    const quint64 a = quint64(1) << KVS::ActionManager::editorBit(QStringLiteral("reg_a"));
    const quint64 b = quint64(1) << KVS::ActionManager::editorBit(QStringLiteral("reg_b"));
    EXPECT_EQ(KVS::ActionManager::info(both)->editors, a | b);
    EXPECT_EQ(KVS::ActionManager::info(onlyB)->editors, b);
    EXPECT_EQ(KVS::ActionManager::info(anywhere)->editors, 0u);
    EXPECT_TRUE(both->text().isEmpty()) << "texts come with the first translation";

    EXPECT_EQ(manager.findByIcon(QStringLiteral("both")), both) << "own actions before global ones";
    // The lookup goes on to the global actions when the manager has none of that name. The next
    // check shows that upper and lower case matter.
    EXPECT_EQ(manager.findByIcon(QStringLiteral("global_only")), globalOnly);
    EXPECT_EQ(manager.findByIcon(QStringLiteral("Both")), nullptr);
    EXPECT_EQ(KVS::ActionManager::findGlobalByIcon(QStringLiteral("both")), global);
    EXPECT_EQ(manager.iconFromAction(both), QStringLiteral("both"));
    // The manager's own lookup answers only for its own actions. The static one below also names
    // an action owned by a manager, and gives an empty name for an action that was never
    // registered.
    EXPECT_TRUE(manager.iconFromAction(global).isEmpty());
    EXPECT_EQ(KVS::ActionManager::iconFromGlobalAction(onlyB), QStringLiteral("only_b"));
    EXPECT_TRUE(KVS::ActionManager::iconFromGlobalAction(new QAction(&manager)).isEmpty());

    // This fills in the texts of the manager's actions only; the global ones stay empty until
    // retranslateGlobal() runs.
    manager.retranslate();
    EXPECT_EQ(both->text(), QStringLiteral("text 1"));
    EXPECT_EQ(both->toolTip(), QStringLiteral("tip 1"));
    EXPECT_EQ(both->statusTip(), QStringLiteral("tip 1"));
    EXPECT_TRUE(global->text().isEmpty());
}

TEST_F(Actions, ReceiverSlotAndEnableSignal)
{
    // Both receivers are destroyed before the fixture's manager. Qt drops their connections at
    // that point, so the actions are left without a dangling receiver.
    QAction emitter;
    QAction target;
    target.setCheckable(true);
    // An action that is not checkable calls its slot on triggered(). The toggled(bool) signal of
    // the target serves as the enable signal.
    QAction* plain = manager.add(allowAll, QStringLiteral("plain"), &texts, 1, false, &target, SLOT(toggle()),
                                 SIGNAL(toggled(bool)));
    QAction* checkable = manager.add(allowAll, QStringLiteral("checkable"), &texts, 1, true, &emitter,
                                     SLOT(setChecked(bool)), nullptr);
    // The trigger checks the target, whose toggled(true) comes back as the enable signal, so the
    // action stays enabled.
    plain->trigger();
    EXPECT_TRUE(target.isChecked());
    EXPECT_TRUE(plain->isEnabled());
    // The signal is emitted by hand: the target stays checked, and only the value sent counts for
    // the action.
    emit target.toggled(false);
    EXPECT_FALSE(plain->isEnabled()) << "the receiver's enable signal drives the action";
    // setChecked() doesn't check an action that is not checkable, so the receiver is made
    // checkable before the signal reaches it.
    emitter.setCheckable(true);
    checkable->setChecked(true);
    EXPECT_TRUE(emitter.isChecked()) << "a checkable action connects toggled(bool)";
}

// An action with several editors changes only when the last of them agrees, in both directions.
// The shared one outlasts the hiding of vis_a, goes with vis_b, and returns only once both are
// visible again.
TEST_F(Actions, SharedActionsFollowOnceAllTheirEditorsAgree)
{
    QAction* first = add({"vis_a"}, "first");
    QAction* shared = add({"vis_a", "vis_b"}, "shared");
    QAction* anywhere = add({}, "anywhere");

    manager.setVisibility("vis_a", false);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(shared->isVisible()) << "vis_b is still visible";
    manager.setVisibility("vis_b", false);
    EXPECT_FALSE(shared->isVisible());
    EXPECT_TRUE(anywhere->isVisible()) << "mask 0 is never touched";

    manager.setVisibility("vis_a", true);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(shared->isVisible()) << "vis_b is still hidden";
    manager.setVisibility("vis_b", true);
    EXPECT_TRUE(shared->isVisible());
}

// Two of the four actions can't show up under any filter used here: the one without editors, as
// its mask matches no name, and the hidden one, though it belongs to both editors.
TEST_F(Actions, FilteredListKeepsVisibleActionsOfTheNamedEditors)
{
    QAction* codeAction = add({"flt_code"}, "code_action");
    QAction* spriteAction = add({"flt_sprites"}, "sprite_action");
    add({}, "anywhere");
    QAction* hidden = add({"flt_code", "flt_sprites"}, "hidden");
    hidden->setVisible(false);

    KVS::ActionList* list = manager.list();
    // A name that no action uses adds no rows and doesn't disturb the others in the filter.
    const char* const code[] = {"flt_code", "flt_unknown", nullptr};
    list->setFilter(code);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->at(0), codeAction);
    // A row past the end gives null instead of failing.
    EXPECT_EQ(list->at(1), nullptr);

    QSignalSpy removed(list, &QAbstractItemModel::rowsRemoved);
    const char* const both[] = {"flt_code", "flt_sprites", nullptr};
    // A new filter replaces the rows: the single old one leaves with one rowsRemoved signal, and
    // codeAction returns together with spriteAction.
    list->setFilter(both);
    EXPECT_EQ(removed.count(), 1);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->at(1), spriteAction);
    // The list shows the tool tip as its display text and reads it from the action on each
    // request, so a later change needs no new filter.
    codeAction->setToolTip(QStringLiteral("Compile"));
    EXPECT_EQ(list->data(list->index(0), Qt::DisplayRole).toString(), QStringLiteral("Compile"));
    EXPECT_EQ(list->data(list->index(0), Qt::ToolTipRole).toString(), QStringLiteral("Compile"));

    // A null filter empties the list; it doesn't mean that all actions are shown.
    list->setFilter(nullptr);
    EXPECT_EQ(list->rowCount(), 0);
    // The action is deleted while the list is empty, so the next filter must not find it among the
    // manager's actions either.
    delete spriteAction;
    list->setFilter(both);
    EXPECT_EQ(list->rowCount(), 1) << "a deleted action is forgotten";
}

// Follows one binding from its first key to its removal. The count in the dispatch action goes
// from 0 to 1, stays there when the same keys are bound again, and falls back to 0, which deletes
// the dispatch action.
TEST_F(Actions, BindingShowsKeysInTextAndClearingDeletesTheDispatchAction)
{
    QAction* open = add({"bind_a"}, "open", 24);
    // Binding sets the text by itself, without a retranslate() before it: the translated text, a
    // tab and the keys in parentheses.
    manager.setShortcut(open, QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    EXPECT_EQ(open->text(), QStringLiteral("text 24\t (Ctrl+Shift+O)"));
    EXPECT_TRUE(open->shortcut().isEmpty()) << "keys never sit on the registered action";
    QAction* dispatch = dispatchOf("Ctrl+Shift+O");
    ASSERT_TRUE(dispatch);
    EXPECT_EQ(dispatch->data().toInt(), 1);

    manager.setShortcut(open, QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    EXPECT_EQ(dispatch->data().toInt(), 1) << "binding the same keys changes nothing";

    manager.setShortcut(open, QKeySequence());
    EXPECT_EQ(open->text(), QStringLiteral("text 24"));
    EXPECT_EQ(dispatchOf("Ctrl+Shift+O"), nullptr);
    // The cleared name stays in the table with a null entry. It takes both checks to show this, as
    // value() returns null for an absent name too.
    EXPECT_TRUE(KVS::ActionManager::m_shortcuts.contains(QStringLiteral("open")));
    EXPECT_EQ(KVS::ActionManager::m_shortcuts.value(QStringLiteral("open")), nullptr);
}

// Actions conflict when their masks have a bit in common. With bits 0 and 1 the masks would be 1,
// 2 and 3: 1 & 2 is 0, so the first two share F5, while 3 overlaps both.
TEST_F(Actions, DisjointEditorsShareKeysOverlappingOnesConflict)
{
    QAction* inCode = add({"cf_code"}, "in_code");
    QAction* inSprites = add({"cf_sprites"}, "in_sprites");
    QAction* inBoth = add({"cf_code", "cf_sprites"}, "in_both");
    const QKeySequence keys(QStringLiteral("F5"));

    // Made before the bindings, because a refused one opens a message box, whose title and text
    // are recorded here.
    MessageBoxCloser answer(QMessageBox::Ok);
    manager.setShortcut(inCode, keys);
    manager.setShortcut(inSprites, keys);
    EXPECT_TRUE(answer.titles.isEmpty());
    // Both names hang on the same dispatch action, which is why it counts 2.
    EXPECT_EQ(dispatchOf("F5")->data().toInt(), 2);

    // The action overlaps with two others, yet one box appears, and the action is left without
    // keys.
    manager.setShortcut(inBoth, keys);
    ASSERT_EQ(answer.titles.size(), 1);
    EXPECT_EQ(answer.titles.at(0), QStringLiteral("Conflict!"));
    EXPECT_EQ(answer.texts.at(0), QStringLiteral("This shortcut conflict with another that resides in the same scope."));
    EXPECT_EQ(KVS::ActionManager::shortcut(QStringLiteral("in_both")), QKeySequence());
}

TEST_F(Actions, GlobalWithoutMaskBlocksLaterBindingsButMayTakeKeysItself)
{
    QAction* editorAction = add({"gl_code"}, "editor_action");
    QAction* global = addGlobal({}, "global_action");
    const QKeySequence keys(QStringLiteral("Ctrl+K"));
    MessageBoxCloser answer(QMessageBox::Ok);

    // The order matters: once the global action holds the keys, an editor's action is refused, as
    // happens to "other" below.
    manager.setShortcut(editorAction, keys);
    manager.setShortcut(global, keys);
    EXPECT_TRUE(answer.titles.isEmpty()) << "a mask-0 action is blocked only by mask-0 actions";

    QAction* other = add({"gl_other"}, "other");
    manager.setShortcut(other, keys);
    EXPECT_EQ(answer.titles.size(), 1) << "the mask-0 global now blocks every other action";

    // The global action wins on every press while it is enabled and visible.
    int editorRuns = 0;
    // Both actions are bound to the same keys, so the counters show which one the dispatch action
    // picks on each press.
    int globalRuns = 0;
    QObject::connect(editorAction, &QAction::triggered, [&editorRuns] { ++editorRuns; });
    QObject::connect(global, &QAction::triggered, [&globalRuns] { ++globalRuns; });
    const char* const code[] = {"gl_code", nullptr};
    // An engine action runs only if the current manager's list holds it, so the filter and the
    // current manager are both set before the press.
    manager.list()->setFilter(code);
    KVS::ActionManager::m_helper.m_current = &manager;
    dispatchOf("Ctrl+K")->trigger();
    EXPECT_EQ(globalRuns, 1);
    EXPECT_EQ(editorRuns, 0);
    // The choice is made anew on each press, so disabling the global action is enough to hand the
    // keys over; no binding changes.
    global->setEnabled(false);
    dispatchOf("Ctrl+K")->trigger();
    EXPECT_EQ(globalRuns, 1);
    EXPECT_EQ(editorRuns, 1) << "then the current engine's action of the current editor runs";
}

TEST_F(Actions, DispatchRunsOnlyFilteredVisibleEnabledEngineActions)
{
    QAction* inCode = add({"dp_code"}, "dp_in_code");
    QAction* inSprites = add({"dp_sprites"}, "dp_in_sprites");
    QAction* anywhere = add({}, "dp_anywhere");
    const QKeySequence keys(QStringLiteral("Ctrl+J"));
    // The two actions have different editors and can therefore share Ctrl+J. The one without
    // editors gets keys of its own, so that a press can show whether it would run.
    manager.setShortcut(inCode, keys);
    manager.setShortcut(inSprites, keys);
    manager.setShortcut(anywhere, QKeySequence(QStringLiteral("Ctrl+L")));
    QStringList runs;
    for (QAction* action : {inCode, inSprites, anywhere})
        QObject::connect(action, &QAction::triggered,
                         [&runs, action] { runs << KVS::ActionManager::iconFromGlobalAction(action); });

    dispatchOf("Ctrl+J")->trigger();
    EXPECT_TRUE(runs.isEmpty()) << "no current engine: only global actions answer";

    KVS::ActionManager::m_helper.m_current = &manager;
    const char* const sprites[] = {"dp_sprites", nullptr};
    // With this filter a press of Ctrl+J can reach only one of the two actions bound to it.
    manager.list()->setFilter(sprites);
    dispatchOf("Ctrl+J")->trigger();
    dispatchOf("Ctrl+L")->trigger();
    EXPECT_EQ(runs, QStringList{QStringLiteral("dp_in_sprites")}) << "an engine action of mask 0 never runs";

    // Hiding the action is enough to stop it, without a new setFilter(): the press adds no run and
    // the count stays at 1.
    inSprites->setVisible(false);
    dispatchOf("Ctrl+J")->trigger();
    EXPECT_EQ(runs.size(), 1);
}

TEST_F(Actions, ShortcutFileRoundTripSortedByName)
{
    QAction* zeta = add({}, "zeta");
    QAction* alpha = add({}, "alpha");
    QAction* cleared = add({}, "cleared");
    // This is one sequence of two key presses, not two alternatives; it has to come through the
    // file as a whole.
    manager.setShortcut(zeta, QKeySequence(QStringLiteral("Ctrl+Z, Ctrl+X")));
    manager.setShortcut(alpha, QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    // Binding and then clearing leaves the name in the table with a null entry, which save() must
    // leave out of the file.
    manager.setShortcut(cleared, QKeySequence(QStringLiteral("F2")));
    manager.setShortcut(cleared, QKeySequence());
    QFile::remove(settingsFile());
    // With the directory gone, save() has to create it before it can write the file.
    QDir(KVS::ConfigManager::path()).removeRecursively();
    ASSERT_TRUE(KVS::ActionManager::save());

    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(written.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    // indexOf() gives -1 for a missing entry. A position of 0 or more for alpha and a larger one
    // for zeta prove that both are there and sorted, although zeta was registered and bound first.
    const int alphaAt = written.indexOf(QStringLiteral("<shortcut action=\"alpha\" keys=\"Ctrl+Shift+O\"/>"));
    const int zetaAt = written.indexOf(QStringLiteral("<shortcut action=\"zeta\" keys=\"Ctrl+Z, Ctrl+X\"/>"));
    EXPECT_GE(alphaAt, 0) << written.toStdString();
    EXPECT_GT(zetaAt, alphaAt);
    EXPECT_FALSE(written.contains(QStringLiteral("cleared")));

    // Stands in for a fresh start: without dispatch actions the names have no keys either, so what
    // is found later comes from the file.
    dropKeys();
    EXPECT_TRUE(KVS::ActionManager::m_shortcutKeys.isEmpty());
    EXPECT_TRUE(KVS::ActionManager::shortcut(QStringLiteral("zeta")).isEmpty());
    // This takes the keys out of the texts before loading, so that the check below can tell
    // whether load() touches them.
    manager.retranslate();
    ASSERT_TRUE(KVS::ActionManager::load());
    EXPECT_EQ(KVS::ActionManager::shortcut(QStringLiteral("zeta")), QKeySequence(QStringLiteral("Ctrl+Z, Ctrl+X")));
    EXPECT_EQ(KVS::ActionManager::shortcut(QStringLiteral("alpha")), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    EXPECT_EQ(zeta->text(), QStringLiteral("text 1")) << "loading updates no texts";
    manager.retranslate();
    EXPECT_EQ(zeta->text(), QStringLiteral("text 1\t (Ctrl+Z, Ctrl+X)"));
}

TEST_F(Actions, ReaderEntriesWithoutKeysAreSkippedWithoutNameBindTheEmptyName)
{
    // The name of the root element doesn't matter, but "shortcut" must match in case, so the entry
    // for "b" is passed over.
    QXmlStreamReader reader(QStringLiteral("<whatever><shortcut action=\"a\" keys=\"\"/>"
                                           "<shortcut keys=\"Ctrl+E\"/><Shortcut action=\"b\" keys=\"Ctrl+B\"/>"
                                           "<shortcut action=\"c\" keys=\"Ctrl+E\"/></whatever>"));
    EXPECT_TRUE(KVS::ActionManager::load(&reader));
    EXPECT_FALSE(KVS::ActionManager::m_shortcuts.contains(QStringLiteral("a")));
    EXPECT_FALSE(KVS::ActionManager::m_shortcuts.contains(QStringLiteral("b")));
    EXPECT_EQ(KVS::ActionManager::shortcut(QString()), QKeySequence(QStringLiteral("Ctrl+E")));
    // The entry without a name and the one for "c" both count. No action is registered under
    // either name, so there is no editor to conflict.
    EXPECT_EQ(dispatchOf("Ctrl+E")->data().toInt(), 2);
}

TEST_F(Actions, MalformedFileKeepsEntriesBeforeTheErrorAndSaysWhere)
{
    // Opening a file for writing doesn't create its directory, and an earlier case may have left
    // none.
    QDir().mkpath(KVS::ConfigManager::path());
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<shortcuts>\n<shortcut action=\"kept\" keys=\"Ctrl+1\"/>\n<shortcut action=\"lost\" keys=\"Ctrl+2\">\n"
               "</shortcuts>\n");
    // Closing writes the buffered bytes out, so that load() sees the whole file.
    file.close();
    MessageBoxCloser answer(QMessageBox::Ok);
    // A parse error is told to the user in a box only; the return value is still true, and the
    // bindings read before the error stay.
    EXPECT_TRUE(KVS::ActionManager::load());
    ASSERT_EQ(answer.titles.size(), 1);
    EXPECT_EQ(answer.titles.at(0), QStringLiteral("Error!"));
    EXPECT_TRUE(answer.texts.at(0).startsWith(QStringLiteral("XML error '"))) << answer.texts.at(0).toStdString();
    EXPECT_TRUE(answer.texts.at(0).contains(QStringLiteral("' at line, 4, column"))) << answer.texts.at(0).toStdString();
    EXPECT_EQ(KVS::ActionManager::shortcut(QStringLiteral("kept")), QKeySequence(QStringLiteral("Ctrl+1")));
    // Otherwise a later load() would meet the broken file.
    QFile::remove(settingsFile());
}

TEST_F(Actions, TableModelListsGlobalRowsFirstAndEditsKeys)
{
    QAction* global = addGlobal({}, "tm_global", 3);
    QAction* own = add({"tm_code"}, "tm_own", 4);
    KVS::ActionManager::retranslateGlobal();
    manager.retranslate();
    ASSERT_GE(manager.rowCount(), 2);
    // Rows count the global actions first and the manager's own after them. With one global action
    // here, it is row 0, "tm_own" is row 1 + 0 = 1, and "tm_twin" below becomes row 1 + 1 = 2.
    const int globalRow = KVS::ActionManager::globalActions().indexOf(global);
    const int ownRow = KVS::ActionManager::globalActions().size() + manager.actions().indexOf(own);
    EXPECT_EQ(manager.columnCount(), 2);
    EXPECT_EQ(manager.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Function"));
    // The section alone selects the title; the orientation makes no difference.
    EXPECT_EQ(manager.headerData(1, Qt::Vertical).toString(), QStringLiteral("Keys"));
    EXPECT_FALSE(manager.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // The first column shows the tool tip, which stays free of the keys that are added to the
    // text.
    EXPECT_EQ(manager.data(manager.index(globalRow, 0)).toString(), QStringLiteral("tip 3"));
    EXPECT_FALSE(manager.data(manager.index(globalRow, 0), Qt::DecorationRole).isValid());
    EXPECT_EQ(manager.flags(manager.index(ownRow, 0)), Qt::ItemIsEnabled);
    EXPECT_TRUE(manager.flags(manager.index(ownRow, 1)) & Qt::ItemIsEditable);

    // The edit goes through the same binding as setShortcut(), so the action's text gains the keys
    // at once.
    EXPECT_TRUE(manager.setData(manager.index(ownRow, 1), QStringLiteral("Ctrl+Alt+P")));
    EXPECT_EQ(manager.data(manager.index(ownRow, 1), Qt::EditRole).toString(), QStringLiteral("Ctrl+Alt+P"));
    EXPECT_EQ(own->text(), QStringLiteral("text 4\t (Ctrl+Alt+P)"));
    EXPECT_FALSE(manager.data(manager.index(globalRow, 1)).isValid());

    QAction* twin = add({"tm_code"}, "tm_twin", 5);
    const int twinRow = KVS::ActionManager::globalActions().size() + manager.actions().indexOf(twin);
    MessageBoxCloser answer(QMessageBox::Ok);
    // The twin has the same editor as "tm_own", so its keys are refused. The box is the only
    // notice, and the cell stays without a value.
    EXPECT_TRUE(manager.setData(manager.index(twinRow, 1), QStringLiteral("Ctrl+Alt+P")))
        << "a refused binding still reports success";
    EXPECT_EQ(answer.titles.size(), 1);
    EXPECT_FALSE(manager.data(manager.index(twinRow, 1)).isValid());
}

TEST_F(Actions, ResetDeletesTheManagersActionsLastFirst)
{
    QAction* first = add({"rs_a"}, "rs_first");
    QAction* second = add({"rs_a"}, "rs_second");
    const char* const filter[] = {"rs_a", nullptr};
    // The filter puts both actions in the list, so that reset() has rows to take out as well.
    manager.list()->setFilter(filter);
    QStringList gone;
    // The lambdas note fixed names, because at destroyed() the QAction part of the object is
    // already gone.
    QObject::connect(first, &QObject::destroyed, [&gone] { gone << QStringLiteral("first"); });
    QObject::connect(second, &QObject::destroyed, [&gone] { gone << QStringLiteral("second"); });
    // The fixture's destructor calls reset() again, so it has to work on an empty manager too.
    manager.reset();
    EXPECT_EQ(gone, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_TRUE(manager.actions().isEmpty());
    EXPECT_EQ(manager.list()->rowCount(), 0);
}

} // namespace
