/*
 * Clicks the buttons of the options dialog's program list and checks the model behind it. A click
 * that opens a dialog returns only once that dialog is answered, so the answers are queued in a
 * ModalAnswers object before the press. The fixture starts each of its tests with an empty model
 * and an options dialog set to one engine. The last test skips the buttons and loads settings
 * files written by hand.
 */
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "dialogs/enginedlg.h"
#include "dialogs/eoptions.h"
#include "managers/configmanager.h"
#include "shell/eengine.h"

#include "kv/engineapi/engine.h"

#include "support/kvtest.h"

#include <QComboBox>
#include <QFile>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <memory>

namespace {

using Info = KV::EngineInstances::Info;

QStringList names(const KV::EngineInstances& programs)
{
    QStringList result;
    for (const Info& info : programs.instances())
        result << info.name;
    return result;
}

QLineEdit* field(QWidget* dialog, const char* name)
{
    return dialog->findChild<QLineEdit*>(QLatin1String(name));
}

// Reads what the program dialog shows into `shown`, types `typed` (fields left null stay)
// and presses OK.
ModalAnswers::Answer programDialog(Info* shown, const Info& typed)
{
    // `typed` is copied, since the braces at the call sites make a temporary that is gone before
    // the dialog opens. `shown` stays a pointer, so its target must outlive the click.
    return [shown, typed](QWidget* widget) {
        auto* dialog = qobject_cast<EngineDlg*>(widget);
        if (!dialog)
            return false;
        if (shown)
            *shown = dialog->getInfo();
        const std::pair<const char*, QString> fields[] = {
            {"eng_name", typed.name}, {"eng_exe", typed.executable},
            {"eng_params", typed.parameters}, {"eng_icon", typed.icon}};
        for (const auto& entry : fields) {
            // Null and empty differ here: {"C", "", "", ""} wipes the template out of the
            // parameters, while {"B2", QString(), "kfm %0", QString()} leaves the executable and
            // the icon as they were.
            if (!entry.second.isNull())
                field(dialog, entry.first)->setText(entry.second);
        }
        dialog->accept();
        return true;
    };
}

class EnginePageTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The dialog works on this same model; rows left in it would shift the row numbers the
        // tests rely on.
        programs = mugen()->engine();
        programs->clear();
        options = std::make_unique<EOptions>(window.get());
        auto* engines = options->findChild<QComboBox*>(QStringLiteral("engines"));
        engines->setCurrentIndex(engines->findData(QStringLiteral("mugen")));
        list = options->findChild<QListView*>(QStringLiteral("engineList"));
    }

    void TearDown() override
    {
        // The window is the dialog's parent and would delete it too, so the dialog must go before
        // the base class takes the window down.
        options.reset();
        programs->clear();
        WindowTest::TearDown();
    }

    void press(const char* button) { options->findChild<QPushButton*>(QLatin1String(button))->click(); }
    void select(int row) { list->setCurrentIndex(programs->index(row, 0)); }

    KV::Engine* programs = nullptr;
    std::unique_ptr<EOptions> options;
    QListView* list = nullptr;
};

TEST_F(EnginePageTest, ProgramsRoundTripThroughTheSettingsFile)
{
    ASSERT_EQ(list->model(), programs);
    Info added;
    {
        ModalAnswers answers;
        answers.then(programDialog(&added, {"A", "/engines/a.exe", "%0 %0", "/icons/a.png"}))
            .then(programDialog(nullptr, {"B", "/engines/b", "-r %0", ""}))
            .then(programDialog(nullptr, {"C", "", "", ""}));
        for (int i = 0; i < 3; ++i)
            press("engAdd");
        EXPECT_EQ(answers.titles, QStringList({"Add", "Add", "Add"}));
    }
    // A new program starts with the first template of the engine.
    const QMap<QString, QString> templates = programs->parameterTemplates();
    EXPECT_EQ(added.parameters, templates.first());
    EXPECT_TRUE(added.name.isEmpty() && added.executable.isEmpty() && added.icon.isEmpty());
    EXPECT_EQ(names(*programs), QStringList({"A", "B", "C"}));

    {
        // Editing without a change gives the four texts back; a change keeps the row.
        Info shown;
        ModalAnswers answers;
        // The first answer is all null and only presses OK; the second turns row 1 from B with "-r
        // %0" into B2 with "kfm %0".
        answers.then(programDialog(&shown, {})).then(programDialog(nullptr, {"B2", QString(), "kfm %0", QString()}));
        select(0);
        press("engEdit");
        EXPECT_EQ(shown.name, "A");
        EXPECT_EQ(shown.executable, "/engines/a.exe");
        EXPECT_EQ(shown.parameters, "%0 %0");
        EXPECT_EQ(shown.icon, "/icons/a.png");
        select(1);
        press("engEdit");
        EXPECT_EQ(answers.titles, QStringList({"Edit", "Edit"}));
    }
    EXPECT_EQ(names(*programs), QStringList({"A", "B2", "C"}));
    EXPECT_EQ(programs->instances().at(1).executable, "/engines/b");
    EXPECT_EQ(programs->instances().at(1).parameters, "kfm %0");

    // A press that moves nothing leaves the row selected, so the next press acts on it again: Down
    // moves A from row 0 to row 1, and the later Up moves C from row 2 to row 1.
    select(0);
    press("engUp");
    EXPECT_EQ(names(*programs), QStringList({"A", "B2", "C"})) << "the first row stays";
    press("engDown");
    EXPECT_EQ(names(*programs), QStringList({"B2", "A", "C"})) << "the row below moves above";
    select(2);
    press("engDown");
    EXPECT_EQ(names(*programs), QStringList({"B2", "A", "C"})) << "the last row stays";
    press("engUp");
    EXPECT_EQ(names(*programs), QStringList({"B2", "C", "A"}));
    select(0);
    press("engDel");
    EXPECT_EQ(names(*programs), QStringList({"C", "A"}));
    {
        // No answer is queued, so the dialog is noted by its title and ends as cancelled.
        ModalAnswers answers;
        select(0);
        press("engEdit");
        EXPECT_EQ(answers.titles, QStringList{"Edit"});
    }
    EXPECT_EQ(names(*programs), QStringList({"C", "A"})) << "a cancelled dialog changes nothing";

    // The test calls no save: load() below can bring the rows back only if they were stored by the
    // time the dialog is gone.
    options.reset();
    const QList<Info> kept = programs->instances();
    programs->clear();
    ASSERT_TRUE(programs->load());
    ASSERT_EQ(programs->instances().size(), kept.size());
    for (int i = 0; i < kept.size(); ++i) {
        const Info& info = programs->instances().at(i);
        EXPECT_EQ(QStringList({info.name, info.executable, info.parameters, info.icon}),
                  QStringList({kept.at(i).name, kept.at(i).executable, kept.at(i).parameters, kept.at(i).icon}));
    }
    // The loop compares with `kept` alone; this pins a typed value, so an icon lost before that
    // copy shows up too. A sits in row 1 after the moves.
    EXPECT_EQ(programs->instances().at(1).icon, "/icons/a.png");
}

TEST_F(EnginePageTest, ClearEmptiesTheListAndEditNeedsASelection)
{
    programs->add("A", "a", "%0", "");
    programs->add("B", "b", "%0", "");
    ModalAnswers answers;
    // Rows added straight to the model leave none selected in the list, so this press must open no
    // dialog whose title could be noted.
    press("engEdit");
    EXPECT_TRUE(answers.titles.isEmpty()) << "nothing is selected";
    press("engClear");
    EXPECT_EQ(programs->rowCount(), 0);
}

TEST(EngineDlg, TemplatesFillTheParameters)
{
    // QMap sorts by key, so "a first" heads the list although it is written second, and its text
    // "%0 kfm" is what the dialog starts with.
    const QMap<QString, QString> templates{{"b second", "-r %0"}, {"a first", "%0 kfm"}};
    EngineDlg dialog(nullptr, templates, "Engine (*.exe)", nullptr);
    auto* list = dialog.findChild<QComboBox*>("eng_params_list");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "a first");
    EXPECT_EQ(dialog.getInfo().parameters, "%0 kfm");
    field(&dialog, "eng_params")->setText("typed");
    list->setCurrentIndex(1);
    EXPECT_EQ(dialog.getInfo().parameters, "-r %0") << "another template replaces what was typed";

    const EngineDlg empty(nullptr, {}, QString(), nullptr);
    EXPECT_TRUE(empty.getInfo().parameters.isEmpty()) << "no templates, no parameters";
}

// Blocks of each kind in several orders: an engine block reads only what lies inside it, with
// or without its configuration, and the global options stay global.
TEST_F(EnginePageTest, ConfigurationFileBlocksStayApartInAnyOrder)
{
    const QByteArray global = "<configuration><config name=\"undo_limit\" value=\"9\"/></configuration>";
    // Self-closed, with nothing inside: a reader that goes on looking for its content would
    // swallow the block after it.
    const QByteArray bare = "<engine name=\"mugen\"/>";
    const QByteArray empty = "<engine name=\"mugen\"><note/></engine>";
    // The program P is itself an engine element, so the first closing engine tag does not end the
    // block.
    const QByteArray full = "<engine name=\"mugen\"><configuration><engine name=\"P\"><param name=\"exe\" value=\"/p\"/>"
                            "<param name=\"icon\" value=\"\"/><param name=\"params\" value=\"%0\"/></engine>"
                            "<config name=\"kvc_probe\" value=\"3\"/></configuration></engine>";
    const QByteArray shortcuts = "<shortcuts/>";
    const struct
    {
        QList<QByteArray> blocks;
        // True for the rows that hold `global`; `engineRead` is true for those that hold `full`,
        // wherever it stands. In {full, bare, global} the later bare block must not take P away
        // again.
        bool globalRead;
        bool engineRead;
    } cases[] = {
        {{bare, global}, true, false},
        {{empty, global, shortcuts}, true, false},
        {{bare, full}, false, true},
        {{full, bare, global}, true, true},
        {{global, bare, shortcuts}, true, false},
        {{shortcuts, empty, full}, false, true},
    };
    const QString path = m_folder.filePath(QStringLiteral("blocks.kvc"));
    for (const auto& row : cases) {
        QByteArray text = "<settings>";
        for (const QByteArray& block : row.blocks)
            text += block;
        text += "</settings>";
        SCOPED_TRACE(text.constData());
        // The settings and the programs outlive a row, so both start afresh; otherwise a 9 or a P
        // from the row before could pass for one just read.
        KVS::ConfigManager::instance()->loadDefaults();
        programs->clear();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        ASSERT_TRUE(options->loadKVC(path));
        EXPECT_EQ(KVS::ConfigManager::instance()->values.value(QStringLiteral("undo_limit")).toInt(),
                  row.globalRead ? 9 : 64);
        // Two leaks to catch: an engine option among the global ones, and a global option among
        // the engine's.
        EXPECT_FALSE(KVS::ConfigManager::instance()->values.contains(QStringLiteral("kvc_probe")));
        EXPECT_FALSE(programs->options().contains(QStringLiteral("undo_limit")));
        EXPECT_EQ(names(*programs), row.engineRead ? QStringList{QStringLiteral("P")} : QStringList());
        if (row.engineRead)
            EXPECT_EQ(programs->options().value(QStringLiteral("kvc_probe")).toInt(), 3);
    }
}

} // namespace
