/*
 * Drives the help panel through real mouse clicks on its topic tree and checks what the text pane
 * shows, and also checks the about box. initTestCase runs a setup script once, which places the
 * help files in a temporary exchange directory named by an environment variable. Each test then
 * gets a fresh ScriptedDialogs and a fresh host widget holding a panel opened with showHelp;
 * cleanup deletes only the host and clears both pointers. NodeAt counts the tree in the iterator's
 * order, so the absolute indices used by the tests count headings and their children alike. Tests
 * that remove or rewrite a help file put the kept bytes back.
 */
#include "HelpPanel.h"
#include "AboutBox.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace quorvex;
using quorvex::testing::readFile;
using quorvex::testing::ScriptedDialogs;
using quorvex::testing::writeFile;

namespace {

// The shipped help files, reached by string-literal concatenation with the source-dir macro; the
// installed copies must match them byte for byte.
const QString kSourceHelp = QStringLiteral(QUORVEX_SOURCE_DIR "/data/help");

// QTreeWidgetItemIterator visits a parent before its children, so index 0 is the root heading and
// index 6 is its sixth child; past the last item it returns null, which is how the order test
// proves there are exactly ten nodes.
QTreeWidgetItem* NodeAt(const HelpPanel& panel, int absoluteIndex) {
    int index = 0;
    for (QTreeWidgetItemIterator it(panel.topicTree()); *it; ++it, ++index)
        if (index == absoluteIndex) return *it;
    return nullptr;
}

// The topic as the pane should show it: the file's lines, without the last line end.
QString TopicText(const QString& path) {
    QString text = QString::fromUtf8(readFile(path));
    // CR removal makes CRLF files compare equal to LF ones.
    text.remove('\r');
    // Only one final line end is dropped, so a file ending in two newlines still shows one
    // trailing newline.
    if (text.endsWith('\n')) text.chop(1);
    return text;
}

} // namespace

class HelpPanelTest : public QObject {
    Q_OBJECT

    QTemporaryDir exchange_;
    // The panel is given a parent window so its placement over the window's middle can be
    // measured.
    QWidget* host_ = nullptr;
    HelpPanel* panel_ = nullptr;
    // Held by value and reassigned in init, so error and question counts start at zero in every
    // test.
    ScriptedDialogs dialogs_;

    // The installed copies live in a subfolder whose name contains a space.
    QString helpFile(const QString& name) const { return exchange_.filePath("help files/" + name); }
    QString pane() const { return panel_->topicText()->toPlainText(); }

    // A click on a node where the user would click it.
    void click(int absoluteIndex) {
        QTreeWidgetItem* item = NodeAt(*panel_, absoluteIndex);
        QVERIFY(item);
        QTreeWidget* tree = panel_->topicTree();
        // Scrolling first is needed because an item outside the viewport has no valid visual
        // rectangle to click.
        tree->scrollToItem(item);
        const QRect rect = tree->visualItemRect(item);
        QVERIFY2(rect.isValid(), qPrintable(item->text(0)));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    }

private slots:
    // The help files come into the exchange directory the way a user gets them.
    void initTestCase() {
        QVERIFY(exchange_.isValid());
        // Set before the environment is copied below, so the setup script inherits the temporary
        // exchange directory.
        qputenv("QUORVEX_EXCHANGE_DIR", exchange_.path().toLocal8Bit());
        QProcess setup;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEX_BUILD_DIR", QUORVEX_BINARY_DIR);
        setup.setProcessEnvironment(env);
        // Merged channels let the failure message show the script's combined output.
        setup.setProcessChannelMode(QProcess::MergedChannels);
        setup.start("bash", {QUORVEX_SOURCE_DIR "/scripts/setup-exchange.sh"});
        QVERIFY(setup.waitForFinished(60000));
        QVERIFY2(setup.exitCode() == 0, setup.readAll().constData());
    }

    void init() {
        dialogs_ = ScriptedDialogs();
        host_ = new QWidget;
        host_->resize(1000, 700);
        panel_ = new HelpPanel(dialogs_, host_);
        host_->show();
        // Opened before waiting for exposure, so every test starts with the panel visible.
        panel_->showHelp();
        QVERIFY(QTest::qWaitForWindowExposed(host_));
    }

    void cleanup() {
        delete host_;
        host_ = nullptr;
        panel_ = nullptr;
    }

    void setupInstallsTheSixTopicsAsShipped() {
        QStringList expected;
        // Topic indices 1 to 6 each map to a file; the sorted list compared with the shipped
        // directory means no extra .txt file ships untested.
        for (int index = 1; index <= 6; ++index) {
            const QString name = HelpPanel::TopicFile(index);
            expected << name;
            const QByteArray shipped = readFile(kSourceHelp + "/" + name);
            QCOMPARE(readFile(helpFile(name)), shipped);
            // Real help, not a placeholder: a titled text of some length.
            QVERIFY2(shipped.count('\n') >= 40, qPrintable(name));
        }
        expected.sort();
        QCOMPARE(QDir(kSourceHelp).entryList({"*.txt"}, QDir::Files, QDir::Name), expected);
    }

    void treeListsTheTopicsInOrder() {
        const QStringList captions = {"Help Topics",        "Getting Started", "Sample Files",
                                      "Conditioned Spikes", "Visualization",   "Classification",
                                      "Installation notes", "More Info",       "Webpage"};
        // Nine named nodes in iterator order, then a tenth at index 9 that must exist while index
        // 10 must not.
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(NodeAt(*panel_, i)->text(0), captions[i]);
        QVERIFY(NodeAt(*panel_, 9));
        QVERIFY(!NodeAt(*panel_, 10));
        // Installation notes sits under the root heading, and the last node under More Info.
        QCOMPARE(NodeAt(*panel_, 6)->parent(), NodeAt(*panel_, 0));
        QCOMPARE(NodeAt(*panel_, 9)->parent(), NodeAt(*panel_, 7));
        const QStringList files = {"",
                                   "gettingstarted.txt",
                                   "samplefile.txt",
                                   "events.txt",
                                   "visualization.txt",
                                   "classification.txt",
                                   "installation.txt",
                                   "",
                                   "",
                                   ""};
        // Headings and link nodes (0, 7, 8, 9) have no topic file.
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(HelpPanel::TopicFile(i), files[i]);
    }

    void theSameTopicTwiceShowsItOnceAndAnotherReplacesIt() {
        click(2);
        // A second click on the same node must not append the text a second time.
        click(2);
        QCOMPARE(pane(), TopicText(helpFile("samplefile.txt")));
        click(5);
        QCOMPARE(pane(), TopicText(helpFile("classification.txt")));
        QCOMPARE(dialogs_.total(), 0);
    }

    void headingsAndLinkNodesLeaveThePaneAlone() {
        click(4);
        const QString topic = pane();
        QVERIFY(!topic.isEmpty());
        // The root is collapsed first so the click can be seen to expand it again rather than load
        // a topic.
        NodeAt(*panel_, 0)->setExpanded(false);
        click(0);
        QVERIFY(NodeAt(*panel_, 0)->isExpanded());
        click(8);
        click(9);
        QCOMPARE(pane(), topic);
        // More Info fills the pane with the contact note instead of a file.
        click(7);
        QCOMPARE(pane(), HelpPanel::ContactNote());
        QCOMPARE(dialogs_.total(), 0);
    }

    void closingAndReopeningShowsTheLastTopic() {
        click(3);
        const QString topic = pane();
        // The close button hides the panel; showHelp must bring back the same text and the same
        // current node.
        QTest::mouseClick(panel_->closeButton(), Qt::LeftButton);
        QVERIFY(!panel_->isVisible());
        panel_->showHelp();
        QVERIFY(panel_->isVisible());
        QCOMPARE(pane(), topic);
        QCOMPARE(panel_->topicTree()->currentItem(), NodeAt(*panel_, 3));
    }

    void aMissingTopicEmptiesThePaneAndSaysWhichFile() {
        click(1);
        QVERIFY(!pane().isEmpty());
        const QString path = helpFile("events.txt");
        const QByteArray kept = readFile(path);
        QVERIFY(QFile::remove(path));
        click(3);
        // The file is restored before the comparisons, so a failed check, which returns early,
        // cannot leave it missing for later tests.
        writeFile(path, kept);
        QCOMPARE(pane(), QString());
        QCOMPARE(dialogs_.errors.size(), 1);
        QVERIFY2(dialogs_.errors[0].contains(QDir::toNativeSeparators(path)),
                 qPrintable(dialogs_.errors[0]));
        // A read error neither hides the panel nor keeps the old topic.
        QVERIFY(panel_->isVisible());
        // The file back in place, the same node reads it again.
        click(3);
        QCOMPARE(pane(), TopicText(path));
    }

    void topicFilesReadInEitherEightBitEncodingAndLineEnd() {
        const QString path = helpFile("installation.txt");
        const QByteArray kept = readFile(path);
        // The same word as UTF-8 with LF and as one-byte Latin-1 with CRLF must show alike;
        // leading blank lines are kept and only the last line end goes.
        const std::pair<QByteArray, QString> cases[] = {
            {"Gr\xc3\xbc\xc3\x9f"
             "e\nzwei\n",
             QString::fromUtf8("Grüße\nzwei")},
            {"Gr\xfc\xdf"
             "e\r\nzwei\r\n",
             QString::fromUtf8("Grüße\nzwei")},
            {"\n\nthird line\n", "\n\nthird line"},
        };
        for (const auto& [bytes, shown] : cases) {
            writeFile(path, bytes);
            // Node 6 is the installation topic, whose file each case overwrites.
            click(6);
            QCOMPARE(pane(), shown);
        }
        writeFile(path, kept);
    }

    void thePanelFloatsOverTheMiddleOfTheWindow() {
        const QPoint middle = host_->rect().center();
        QVERIFY(panel_->geometry().contains(middle));
        // One pixel of slack allows for integer rounding when centring.
        QVERIFY(qAbs(panel_->geometry().center().x() - middle.x()) <= 1);
        QVERIFY(panel_->width() >= 425 && panel_->height() >= 353);
        host_->resize(1400, 900);
        // QTRY_VERIFY polls because the panel is moved only after the resize has been handled
        // through events.
        QTRY_VERIFY(qAbs(panel_->geometry().center().x() - host_->rect().center().x()) <= 1);
        QVERIFY(qAbs(panel_->geometry().center().y() - host_->rect().center().y()) <= 1);
    }

    void theAboutBoxDoesNotBlockAndComesBackAfterOk() {
        AboutBox about(host_);
        about.showAbout();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // The box is modeless, and no modal widget is active, so clicks on the panel still reach
        // it.
        QVERIFY(!about.isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(about.windowTitle(), QString("Quorvex v2.0"));
        QStringList texts;
        for (const QLabel* label : about.findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("Version 2.0"));
        QVERIFY(about.okButton()->isDefault());
        // The main window keeps working while the box is up.
        click(2);
        QCOMPARE(pane(), TopicText(helpFile("samplefile.txt")));
        QTest::mouseClick(about.okButton(), Qt::LeftButton);
        QVERIFY(!about.isVisible());
        // After OK hides the box, the same object can be shown again.
        about.showAbout();
        QVERIFY(about.isVisible());
    }
};

QTEST_MAIN(HelpPanelTest)
#include "HelpPanelTest.moc"
