#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorvex {

class UserDialogs;

// Help > "Help Topics": a panel that floats over the middle of its parent, with a tree of
// topics on the left and the chosen topic's text on the right. The texts are plain files in
// the exchange directory's "help files" folder, so they can be read and improved without
// rebuilding the program.
class HelpPanel : public QFrame {
    Q_OBJECT
public:
    HelpPanel(UserDialogs& dialogs, QWidget* parent);

    QTreeWidget* topicTree() const { return topicTree_; }
    QPlainTextEdit* topicText() const { return topicText_; }
    QPushButton* closeButton() const { return closeButton_; }

    // The topic file of a tree node by its index counted over all nodes from the top, or an
    // empty string for nodes without one.
    static QString TopicFile(int absoluteIndex);
    static QString ContactNote();
    // Index of a node counted over all nodes, children under their parent, from 0.
    int absoluteIndex(const QTreeWidgetItem* item) const;

public slots:
    // Shows the panel over the middle of its parent, as it was left.
    void showHelp();
    // What a click on a node does: a topic fills the pane, "More Info" shows the contact
    // note, other nodes leave the pane alone.
    void showNode(QTreeWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOverParent();
    void loadTopic(const QString& fileName);

    UserDialogs& dialogs_;
    QLabel* title_ = nullptr;
    QTreeWidget* topicTree_ = nullptr;
    QPlainTextEdit* topicText_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace quorvex
