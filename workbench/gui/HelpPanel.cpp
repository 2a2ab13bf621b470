/*
 * Shows a floating help panel over its parent window, with a tree of help topics on the left and a
 * read-only text pane on the right. A click on a tree node goes through showNode: absoluteIndex
 * numbers the node, TopicFile maps that number to a file name, and loadTopic reads and decodes the
 * file into the pane. The panel starts hidden; showHelp sizes it, centres it over the parent and
 * raises it. An event filter on the parent re-centres the panel on each resize while it is
 * visible.
 */
#include "HelpPanel.h"

#include "ExchangePaths.h"
#include "UserDialogs.h"

#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace quorvex {

namespace {

struct TopicNode {
    const char* caption;
    const char* file; // in the help folder; nullptr for nodes without a topic
};

constexpr TopicNode kTopics[] = {
    {"Getting Started", "gettingstarted.txt"}, {"Sample Files", "samplefile.txt"},
    {"Conditioned Spikes", "events.txt"},      {"Visualization", "visualization.txt"},
    {"Classification", "classification.txt"},  {"Installation notes", "installation.txt"},
};
// The tree's preorder numbering is 0 "Help Topics", 1 to 6 for the six topics, 7 "More Info", 8
// "Webpage" and 9 "Contact the maintainers". Index 1 therefore maps to kTopics[0], and 7 is the
// index just past the last topic.
constexpr int kFirstTopicIndex = 1;
constexpr int kMoreInfoIndex = 7;

// Topic files are plain 8-bit text: UTF-8 as shipped, but a user who edits one in an older
// editor may save it in Latin-1, which must still read.
QString DecodeTopic(const QByteArray& bytes) {
    // Stateless means the decoder keeps nothing between calls, so hasError speaks for this one
    // buffer. A lone byte 0xE9, for example, is invalid UTF-8, so the text is read again as
    // Latin-1 and becomes "é".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes);
}

} // namespace

HelpPanel::HelpPanel(UserDialogs& dialogs, QWidget* parent) : QFrame(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("helpPanel"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    setMinimumSize(425, 353);

    title_ = new QLabel(QStringLiteral("Help, please!"));
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(21);
    title_->setFont(titleFont);
    title_->setStyleSheet(QStringLiteral("color: blue"));

    topicTree_ = new QTreeWidget;
    topicTree_->setObjectName(QStringLiteral("helpTopicTree"));
    topicTree_->setHeaderHidden(true);
    topicTree_->setIndentation(19);
    topicTree_->setMinimumSize(129, 205);
    topicTree_->setMaximumWidth(200);
    topicTree_->setCursor(Qt::PointingHandCursor);
    QPalette treePalette = topicTree_->palette();
    treePalette.setColor(QPalette::Text, Qt::blue);
    topicTree_->setPalette(treePalette);
    // The order in which items are added here fixes the index numbers that kFirstTopicIndex and
    // kMoreInfoIndex depend on. Adding or reordering nodes means updating both constants.
    auto* topics = new QTreeWidgetItem(topicTree_, {QStringLiteral("Help Topics")});
    for (const TopicNode& node : kTopics)
        new QTreeWidgetItem(topics, {QString::fromLatin1(node.caption)});
    auto* moreInfo = new QTreeWidgetItem(topicTree_, {QStringLiteral("More Info")});
    new QTreeWidgetItem(moreInfo, {QStringLiteral("Webpage")});
    new QTreeWidgetItem(moreInfo, {QStringLiteral("Contact the maintainers")});
    topics->setExpanded(true);
    // Nodes open as soon as they are chosen, so a click on a heading shows its topics.
    connect(topicTree_, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item) {
        if (item) item->setExpanded(true);
    });
    connect(topicTree_, &QTreeWidget::itemClicked, this, &HelpPanel::showNode);

    topicText_ = new QPlainTextEdit;
    topicText_->setObjectName(QStringLiteral("helpTopicText"));
    topicText_->setReadOnly(true);
    topicText_->setPlaceholderText(QStringLiteral("Choose a topic on the left."));
    topicText_->setMinimumSize(249, 293);
    // The topics line up their tables with blanks, which only a fixed-pitch font keeps.
    topicText_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    topicText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    topicText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    closeButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                   QStringLiteral("Close"));
    closeButton_->setObjectName(QStringLiteral("helpCloseButton"));
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::hide);

    auto* layout = new QGridLayout(this);
    layout->addWidget(title_, 0, 0, 1, 2);
    layout->addWidget(topicTree_, 1, 0);
    layout->addWidget(closeButton_, 2, 0);
    layout->addWidget(topicText_, 1, 1, 2, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    // The panel stays hidden until showHelp is called; the close button only hides it again, so
    // the chosen topic is kept between openings.
    hide();
    // The parent's resize events go through eventFilter below, which keeps the panel centred over
    // the parent.
    if (parent) parent->installEventFilter(this);
}

QString HelpPanel::TopicFile(int absoluteIndex) {
    const int topic = absoluteIndex - kFirstTopicIndex;
    // Indices outside the topic range give an empty name. This covers -1 (no node), 0 (the
    // heading) and 7 to 9.
    if (topic < 0 || topic >= int(std::size(kTopics))) return {};
    return QString::fromLatin1(kTopics[topic].file);
}

QString HelpPanel::ContactNote() {
    return QStringLiteral("Quorvex v2.0. Questions, bug reports and recordings that do not "
                          "open: please turn to the maintainers of your Quorvex installation.");
}

int HelpPanel::absoluteIndex(const QTreeWidgetItem* item) const {
    int index = 0;
    // QTreeWidgetItemIterator walks every item in preorder, including children of collapsed nodes,
    // so a node's number does not depend on what is expanded.
    for (QTreeWidgetItemIterator it(topicTree_); *it; ++it, ++index)
        if (*it == item) return index;
    return -1;
}

void HelpPanel::showHelp() {
    placeOverParent();
    show();
    raise();
}

void HelpPanel::showNode(QTreeWidgetItem* item) {
    const int index = item ? absoluteIndex(item) : -1;
    // A null item gives -1, which matches neither branch, so the pane is left unchanged.
    if (const QString file = TopicFile(index); !file.isEmpty()) {
        loadTopic(file);
    } else if (index == kMoreInfoIndex) {
        topicText_->setPlainText(ContactNote());
    }
}

void HelpPanel::loadTopic(const QString& fileName) {
    // The pane is cleared first, so a file that cannot be opened leaves it empty rather than
    // showing the previous topic.
    topicText_->clear();
    const QString path = ExchangePath(QStringLiteral("help files/") + fileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs_.error(this, QStringLiteral("Cannot open the help file %1: %2")
                                 .arg(DisplayPath(path), file.errorString()));
        return;
    }
    QString text = DecodeTopic(file.readAll());
    // Removing '\r' makes files saved with CRLF line endings read the same as LF files. Dropping
    // one final newline avoids an empty last line in the pane.
    text.remove(QLatin1Char('\r'));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    topicText_->setPlainText(text);
}

void HelpPanel::placeOverParent() {
    QWidget* host = parentWidget();
    if (!host) return;
    // Large enough to read a topic without scrolling sideways, never larger than the window.
    const QSize wanted(std::max(minimumWidth(), std::min(860, host->width() * 4 / 5)),
                       std::max(minimumHeight(), std::min(600, host->height() * 4 / 5)));
    // Example: a 1000×800 parent gives a width of min(860, 800) = 800 and a height of min(600,
    // 640) = 600. The move then places the panel at (100, 100) in parent coordinates. A parent
    // narrower than the minimum width gives a negative x.
    resize(wanted);
    move((host->width() - width()) / 2, (host->height() - height()) / 2);
}

bool HelpPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        placeOverParent();
    // The event is passed on rather than consumed, so the parent still handles its own resize.
    return QFrame::eventFilter(watched, event);
}

} // namespace quorvex
