#pragma once

#include "BurstRuns.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QTableView;

namespace quorvex {

class BurstStatisticsModel;
class BurstStatisticsSortModel;
class UserDialogs;

// The Burst Statistics window: the table per unit (sortable by any column), the network line
// under it, Save as CSV and Print List. It shows what it is given and asks for the file; the
// writing and the printing are its owner's.
class BurstStatisticsPanel : public QWidget {
    Q_OBJECT
public:
    // Writes the table shown to path; the reason when it could not, else empty.
    using SaveFunction = std::function<QString(const QString& path)>;
    using PrintFunction = std::function<void(const QStringList& lines, const QFont& font)>;
    using LogFunction = std::function<void(const QString&)>;

    BurstStatisticsPanel(UserDialogs& dialogs, LogFunction log, QWidget* parent = nullptr);

    void setSaveFunction(SaveFunction save) { save_ = std::move(save); }
    void setPrintFunction(PrintFunction print) { print_ = std::move(print); }

    // A run started: the old table stays greyed until the new one comes.
    void showBusy(const QString& what);
    // methods names the single-unit and the network method the figures come from.
    void showTable(BurstStatisticsTable table, bool multicolumn, const QString& methods,
                   const QString& networkMethod);
    // Another recording: nothing of the last one's stays.
    void clear();

    BurstStatisticsModel* model() const { return model_; }
    BurstStatisticsSortModel* sortModel() const { return sortModel_; }
    QTableView* view() const { return view_; }
    QString networkLine() const;
    // The table as Print List prints it: fixed columns, the network line last.
    QStringList lines() const;
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* printButton() const { return printButton_; }
    // The width a row of the table takes in the window, every column shown whole; the window
    // is made that wide (as far as the screen allows) when its first table comes.
    int rowWidth() const;

private:
    int maximumWindowWidth() const;
    void onSave();

    UserDialogs& dialogs_;
    LogFunction log_;
    SaveFunction save_;
    PrintFunction print_;
    BurstStatisticsModel* model_;
    BurstStatisticsSortModel* sortModel_;
    QTableView* view_;
    QLabel* heading_;
    QLabel* network_;
    QPushButton* saveButton_;
    QPushButton* printButton_;
    bool fitted_ = false;
    int noteWidth_ = 0;
};

} // namespace quorvex
