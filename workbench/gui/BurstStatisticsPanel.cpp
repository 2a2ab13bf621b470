/*
 * A top-level window that shows the burst table through a sort proxy in a QTableView, with a
 * heading above it, the network summary below it, and Save, Print and Close buttons. The owner
 * drives it with showBusy when a run starts, showTable when results come and clear for another
 * recording. showTable fills the model, caps the note column's width, and widens the window once,
 * on the first table. Save asks UserDialogs for a path and hands it to save_. Print hands lines()
 * and a fixed-pitch font to print_. Both functions are set by the owner, and while either is unset
 * its button does nothing.
 */
#include "BurstStatisticsPanel.h"

#include "BurstStatisticsModel.h"
#include "UserDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvex {

namespace {

// The note column is never made wider than this many average character widths: 40 × 7 px = 280 px
// for a font averaging 7 px.
constexpr int kNoteWidthChars = 40;

QString Figure(std::optional<double> value, int places, const QLocale& locale) {
    // A missing network figure reads "-", unlike the table's empty cell. This locale's group
    // separators are kept here.
    if (!value) return QStringLiteral("-");
    return locale.toString(*value, 'f', places);
}

} // namespace

BurstStatisticsPanel::BurstStatisticsPanel(UserDialogs& dialogs, LogFunction log,
                                           QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), log_(std::move(log)) {
    setObjectName(QStringLiteral("burstStatisticsPanel"));
    setWindowTitle(QStringLiteral("Burst Statistics"));
    heading_ = new QLabel;
    heading_->setWordWrap(true);
    model_ = new BurstStatisticsModel(this);
    sortModel_ = new BurstStatisticsSortModel(this);
    sortModel_->setSourceModel(model_);
    view_ = new QTableView;
    view_->setObjectName(QStringLiteral("burstStatisticsView"));
    view_->setModel(sortModel_);
    view_->setSortingEnabled(true);
    // The initial sort is by column 0, ascending.
    view_->sortByColumn(0, Qt::AscendingOrder);
    view_->verticalHeader()->hide();
    view_->setAlternatingRowColors(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setWordWrap(false);
    network_ = new QLabel;
    network_->setObjectName(QStringLiteral("networkLine"));
    network_->setWordWrap(true);
    network_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    saveButton_ = new QPushButton(QStringLiteral("Save as CSV"));
    saveButton_->setObjectName(QStringLiteral("saveCsvButton"));
    printButton_ = new QPushButton(QStringLiteral("Print List"));
    printButton_->setObjectName(QStringLiteral("printListButton"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    connect(saveButton_, &QPushButton::clicked, this, &BurstStatisticsPanel::onSave);
    connect(printButton_, &QPushButton::clicked, this, [this] {
        // lines() is built at click time, so it follows the current sort.
        if (print_) print_(lines(), QFontDatabase::systemFont(QFontDatabase::FixedFont));
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton_);
    buttons->addWidget(printButton_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(view_, 1);
    layout->addWidget(network_);
    layout->addLayout(buttons);
    // clear() disables the buttons and leaves the view enabled, with an empty model.
    clear();
    resize(900, 460);
}

void BurstStatisticsPanel::showBusy(const QString& what) {
    heading_->setText(what);
    // The model is left untouched, so the last table stays visible but greyed until showTable
    // enables the view again.
    view_->setEnabled(false);
    saveButton_->setEnabled(false);
    printButton_->setEnabled(false);
}

void BurstStatisticsPanel::showTable(BurstStatisticsTable table, bool multicolumn,
                                     const QString& methods, const QString& networkMethod) {
    // The summary is copied out first because the table is moved into the model on the next line.
    const bursts::NetworkBurstSummary network = table.network;
    model_->setTable(std::move(table), multicolumn);
    // Every column is sized to its contents first; the note column is then overridden below.
    view_->resizeColumnsToContents();
    // A long note has its tooltip: it does not push the figures off the window.
    // The last column stretches to the window's edge: its own width is what its cells ask.
    const int note = model_->noteColumn();
    const QAbstractItemView* cells = view_; // QTableView hides what every view answers
    // The note column takes the wider of its cells and its header, capped at 40 characters. For
    // example, with cells wanting 600 px, a header of 40 px and an average character of 7 px,
    // min(max(600, 40), 280) gives 280.
    noteWidth_ = std::min(std::max(cells->sizeHintForColumn(note),
                                   view_->horizontalHeader()->sectionSizeHint(note)),
                          kNoteWidthChars * view_->fontMetrics().averageCharWidth());
    // A stretched last section keeps the width it had before it was stretched as its least.
    view_->horizontalHeader()->setStretchLastSection(false);
    view_->setColumnWidth(note, noteWidth_);
    view_->horizontalHeader()->setStretchLastSection(true);
    // Only the first table sets the width, and the height is kept. clear() does not reset fitted_,
    // so later tables and recordings leave the window's width alone.
    if (!fitted_) {
        fitted_ = true;
        resize(std::min(rowWidth(), maximumWindowWidth()), height());
    }
    view_->setEnabled(true);
    heading_->setText(methods);
    const QLocale locale;
    network_->setText(QStringLiteral("Network bursts (%1): %2, %3 per minute, mean duration "
                                     "%4 s, mean %5 units, %6 % of all spikes")
                          .arg(networkMethod)
                          .arg(network.count)
                          .arg(Figure(network.perMinute, 2, locale),
                               Figure(network.meanDuration, 4, locale),
                               Figure(network.meanUnits, 2, locale),
                               Figure(network.percentOfSpikes, 2, locale)));
    // Save and Print are enabled only when there is at least one row.
    const bool rows = model_->rowCount() > 0;
    saveButton_->setEnabled(rows);
    printButton_->setEnabled(rows);
}

void BurstStatisticsPanel::clear() {
    // The empty table also resets multicolumn to false.
    model_->setTable({}, false);
    heading_->setText(QStringLiteral("No burst statistics for this recording yet."));
    network_->clear();
    saveButton_->setEnabled(false);
    printButton_->setEnabled(false);
}

int BurstStatisticsPanel::rowWidth() const {
    // The row width is the frame on both sides, plus room for a vertical scroll bar, plus each
    // column before the note, plus noteWidth_ in place of the note column's current width, which
    // follows the window while it stretches.
    int width = 2 * view_->frameWidth() + view_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < model_->noteColumn(); ++c)
        width += view_->columnWidth(c);
    width += noteWidth_;
    const QMargins margins = layout()->contentsMargins();
    return width + margins.left() + margins.right();
}

int BurstStatisticsPanel::maximumWindowWidth() const {
    const QScreen* on = screen();
    // With no screen known, the window width is not capped.
    if (!on) return QWIDGETSIZE_MAX;
    // The window's frame takes its share of the screen too.
    return on->availableGeometry().width() - (frameGeometry().width() - width());
}

QString BurstStatisticsPanel::networkLine() const {
    return network_->text();
}

QStringList BurstStatisticsPanel::lines() const {
    // Widths from the longest cell of each column, in the order and sort shown.
    const int columns = sortModel_->columnCount();
    // Columns are counted on the proxy, so the printed order matches the screen.
    QList<int> widths(columns, 0);
    auto cell = [&](int row, int column) {
        return sortModel_->index(row, column).data(Qt::DisplayRole).toString();
    };
    // A caption's unit sits on a second header line, as on screen.
    auto header = [&](int column, int line) {
        // value(line) gives an empty string when the caption has no second line, so a column
        // without a unit prints a blank under its caption.
        return sortModel_->headerData(column, Qt::Horizontal).toString().split('\n').value(line);
    };
    for (int c = 0; c < columns; ++c) {
        // Each width is the longest of the two header lines and every cell in that column.
        widths[c] = std::max(header(c, 0).size(), header(c, 1).size());
        for (int r = 0; r < sortModel_->rowCount(); ++r)
            widths[c] = std::max<int>(widths[c], cell(r, c).size());
    }
    // The heading comes first, then a blank line.
    QStringList out{heading_->text(), QString()};
    auto line = [&](const std::function<QString(int)>& text) {
        QString l;
        for (int c = 0; c < columns; ++c) {
            const QString t = text(c);
            // The note reads from the left; figures line up on the right.
            l += c == model_->noteColumn() ? t : t.rightJustified(widths[c]);
            // Columns are joined by two spaces; the note is left unpadded.
            if (c + 1 < columns) l += QStringLiteral("  ");
        }
        // Trailing spaces are cut, so a row with an empty note does not end in the separator.
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
        return l;
    };
    out << line([&](int c) { return header(c, 0); });
    out << line([&](int c) { return header(c, 1); });
    for (int r = 0; r < sortModel_->rowCount(); ++r)
        out << line([&](int c) { return cell(r, c); });
    // The network line comes last, after a blank line.
    out << QString() << network_->text();
    return out;
}

void BurstStatisticsPanel::onSave() {
    // With no save function, the button has no effect.
    if (!save_) return;
    QString path = dialogs_.saveFileName(this, QStringLiteral("Save Burst Statistics as CSV"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    // ".csv" is added only when the name has no suffix: "stats" becomes "stats.csv", while
    // "stats.txt" stays as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
    const QString error = save_(path);
    if (!error.isEmpty()) {
        // A failed save is reported and not logged.
        dialogs_.error(this, error);
        return;
    }
    if (log_) log_(QStringLiteral("Burst statistics saved at ") + QDir::toNativeSeparators(path));
}

} // namespace quorvex
