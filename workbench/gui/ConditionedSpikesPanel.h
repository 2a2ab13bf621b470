#pragma once

#include <QFrame>
#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quorvex {

class UserDialogs;

// The Conditioned Spikes Statistics panel: the list of velocity windows and what they
// found, with Save List, Print List, Clear List and Close Window. Hidden until a
// conditioned-spikes command shows it.
class ConditionedSpikesPanel : public QFrame {
    Q_OBJECT
public:
    using LogFunction = std::function<void(const QString&)>;
    using PrintFunction = std::function<void(const QStringList& lines, const QFont& font)>;

    ConditionedSpikesPanel(UserDialogs& dialogs, LogFunction log, QWidget* parent = nullptr);

    QStringList lines() const { return lines_; }
    void appendLines(const QStringList& lines);
    QFont listFont() const;

    // What Print List does; until one is set the button stays disabled.
    void setPrintFunction(PrintFunction print);

    QPlainTextEdit* list() const { return list_; }
    QPushButton* saveListButton() const { return saveListButton_; }
    QPushButton* printListButton() const { return printListButton_; }
    QPushButton* clearListButton() const { return clearListButton_; }
    QPushButton* closeWindowButton() const { return closeWindowButton_; }

signals:
    // Close Window hid the panel.
    void closed();

private:
    void onSaveList();
    void onPrintList();
    void onClearList();
    void onCloseWindow();
    void showLines();

    UserDialogs& dialogs_;
    LogFunction log_;
    PrintFunction print_;
    QStringList lines_;
    QPlainTextEdit* list_;
    QPushButton* saveListButton_;
    QPushButton* printListButton_;
    QPushButton* clearListButton_;
    QPushButton* closeWindowButton_;
};

} // namespace quorvex
