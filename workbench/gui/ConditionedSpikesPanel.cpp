/*
 * Shows a growing list of conditioned-spikes results as read-only text in a fixed-pitch font, with
 * buttons to save the list, print it, empty it and hide the panel. lines_ holds all of the text.
 * appendLines and onClearList change it, and each change then goes through showLines, which
 * rewrites the whole view. Saving writes lines_ through QSaveFile, then reports success to the log
 * callback or failure through UserDialogs. The panel starts hidden with only the title line, and
 * Print List stays disabled until setPrintFunction supplies a non-empty callback.
 */
#include "ConditionedSpikesPanel.h"

#include "ConditionedSpikes.h"
#include "UserDialogs.h"

#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

namespace quorvex {

// lines_ starts with a single title line; Clear List removes it along with everything else, and
// nothing puts it back.
ConditionedSpikesPanel::ConditionedSpikesPanel(UserDialogs& dialogs, LogFunction log,
                                               QWidget* parent)
    : QFrame(parent), dialogs_(dialogs),
      log_(std::move(log)), lines_{QString::fromLatin1(kConditionedListTitle)} {
    setObjectName(QStringLiteral("conditionedSpikesPanel"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);

    auto* caption = new QLabel(QStringLiteral("Conditioned Spikes Analysis"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);

    // The list lines are laid out in fixed columns, so they need a fixed-pitch font; the
    // panel is as wide as one line so the columns show without scrolling.
    list_ = new QPlainTextEdit;
    list_->setObjectName(QStringLiteral("conditionedSpikesList"));
    list_->setReadOnly(true);
    list_->setLineWrapMode(QPlainTextEdit::NoWrap);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(list_->font());
    // The minimum width is the advance of 61 zero characters in the fixed font, plus the always-on
    // vertical scroll bar, both frame edges and a small margin; every glyph has the same advance,
    // so a line up to that length fits without horizontal scrolling.
    list_->setMinimumWidth(metrics.horizontalAdvance(QString(61, QLatin1Char('0'))) +
                           list_->verticalScrollBar()->sizeHint().width() +
                           2 * list_->frameWidth() + 8);

    auto makeButton = [this](const QString& text, const QString& name,
                             QStyle::StandardPixmap icon) {
        auto* button = new QPushButton(style()->standardIcon(icon), text);
        button->setObjectName(name);
        return button;
    };
    saveListButton_ = makeButton(QStringLiteral("Save List"), QStringLiteral("saveListButton"),
                                 QStyle::SP_DialogSaveButton);
    printListButton_ = makeButton(QStringLiteral("Print List"), QStringLiteral("printListButton"),
                                  QStyle::SP_FileDialogDetailedView);
    clearListButton_ = makeButton(QStringLiteral("Clear List"), QStringLiteral("clearListButton"),
                                  QStyle::SP_DialogResetButton);
    closeWindowButton_ =
        makeButton(QStringLiteral("Close Window"), QStringLiteral("closeWindowButton"),
                   QStyle::SP_DialogCloseButton);
    // Disabled from the start, so Print List cannot be clicked before there is a callback to call.
    printListButton_->setEnabled(false);
    connect(saveListButton_, &QPushButton::clicked, this, &ConditionedSpikesPanel::onSaveList);
    connect(printListButton_, &QPushButton::clicked, this, &ConditionedSpikesPanel::onPrintList);
    connect(clearListButton_, &QPushButton::clicked, this, &ConditionedSpikesPanel::onClearList);
    connect(closeWindowButton_, &QPushButton::clicked, this,
            &ConditionedSpikesPanel::onCloseWindow);

    auto* buttons = new QGridLayout;
    buttons->addWidget(saveListButton_, 0, 0);
    buttons->addWidget(printListButton_, 0, 1);
    buttons->addWidget(clearListButton_, 1, 0);
    buttons->addWidget(closeWindowButton_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    // Fixed horizontally, so the panel keeps the width its list asks for instead of stretching
    // with the window.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The title is put into the view now; the panel stays hidden until its owner shows it.
    showLines();
    hide();
}

QFont ConditionedSpikesPanel::listFont() const {
    return list_->font();
}

void ConditionedSpikesPanel::appendLines(const QStringList& lines) {
    lines_ << lines;
    showLines();
}

void ConditionedSpikesPanel::showLines() {
    // Set whole rather than appended: an empty first line must stay a line of its own.
    list_->setPlainText(lines_.join(QLatin1Char('\n')));
    // Moving the cursor to the end scrolls the view to the newest line after each rewrite.
    list_->moveCursor(QTextCursor::End);
}

void ConditionedSpikesPanel::setPrintFunction(PrintFunction print) {
    print_ = std::move(print);
    // An empty std::function converts to false, so setting one disables Print List again.
    printListButton_->setEnabled(static_cast<bool>(print_));
}

void ConditionedSpikesPanel::onSaveList() {
    const QString fileName = dialogs_.saveFileName(this, QStringLiteral("Save List"));
    // An empty name means the user cancelled the dialog, so nothing is written or logged.
    if (fileName.isEmpty()) return;
    QByteArray text;
    // Every line, the last one included, ends with a newline, and an empty list gives an empty
    // file.
    for (const QString& line : lines_)
        text += line.toUtf8() + '\n';
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed open,
    // a short write or a failed commit leaves any existing file as it was; the chain stops at the
    // first failure, and that failure's errorString goes into the box.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        dialogs_.error(this, QStringLiteral("Cannot write ") + QDir::toNativeSeparators(fileName) +
                                 QStringLiteral(": ") + file.errorString());
        return;
    }
    log_(QStringLiteral("Conditioned Spikes List has been saved at ") +
         QDir::toNativeSeparators(fileName));
}

void ConditionedSpikesPanel::onPrintList() {
    // Guarded, so a missing callback does nothing; the callback gets the view's fixed-pitch font
    // so it can keep the columns aligned.
    if (print_) print_(lines_, listFont());
}

void ConditionedSpikesPanel::onClearList() {
    // This removes the title line too and leaves the view empty.
    lines_.clear();
    showLines();
}

void ConditionedSpikesPanel::onCloseWindow() {
    // The panel is hidden before closed is emitted, so receivers find it already hidden; lines_ is
    // kept and reappears when the panel is shown again.
    hide();
    emit closed();
}

} // namespace quorvex
