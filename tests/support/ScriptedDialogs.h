#pragma once

#include "UserDialogs.h"

#include <QQueue>
#include <QStringList>

namespace quorvex::testing {

// Dialogs for tests: file dialogs answer from a queue (an empty queue answers "cancel"),
// message boxes are recorded with their kind instead of shown.
class ScriptedDialogs : public UserDialogs {
public:
    QQueue<QString> openAnswers;
    QStringList openDirectories;  // where each open dialog was asked to start
    QQueue<QString> saveAnswers;
    QStringList messages;         // plain message boxes
    QStringList informations;     // information boxes
    QStringList errors;           // error boxes
    QStringList questions;        // questions asked
    QQueue<bool> questionAnswers; // an empty queue answers No

    QString openFileName(QWidget*, const QString&, const QString& directory) override {
        openDirectories << directory;
        return openAnswers.isEmpty() ? QString() : openAnswers.dequeue();
    }
    QString saveFileName(QWidget*, const QString&) override {
        return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
    }
    void message(QWidget*, const QString& text) override { messages << text; }
    void information(QWidget*, const QString& text) override { informations << text; }
    void error(QWidget*, const QString& text) override { errors << text; }
    bool question(QWidget*, const QString& text) override {
        questions << text;
        return !questionAnswers.isEmpty() && questionAnswers.dequeue();
    }

    int total() const { return messages.size() + informations.size() + errors.size(); }
};

} // namespace quorvex::testing
