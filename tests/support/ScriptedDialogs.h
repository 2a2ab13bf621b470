#pragma once

#include "UserDialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <optional>

namespace quorvex::testing {

// Dialogs for tests: file dialogs answer from a queue (an empty queue answers "cancel"),
// message boxes are recorded with their kind instead of shown.
class ScriptedDialogs : public UserDialogs {
public:
    QQueue<QString> openAnswers;
    QStringList openDirectories;  // where each open dialog was asked to start
    QQueue<QString> saveAnswers;
    QQueue<QString> directoryAnswers; // folders to open; an empty queue answers "cancel"
    // Open options: an answer per request, nothing for "cancel"; an empty queue accepts the
    // choices the window offers.
    QQueue<std::optional<OpenChoices>> choiceAnswers;
    QList<OpenChoicesRequest> choiceRequests; // what the window offered
    // Figure files: an answer per request, nothing for "cancel"; an empty queue cancels.
    QQueue<std::optional<FigureChoice>> figureAnswers;
    QList<FigureChoice> figureRequests; // what the window offered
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
    QString openDirectoryName(QWidget*, const QString&) override {
        return directoryAnswers.isEmpty() ? QString() : directoryAnswers.dequeue();
    }
    std::optional<OpenChoices> openChoices(QWidget*, const OpenChoicesRequest& request) override {
        choiceRequests << request;
        return choiceAnswers.isEmpty() ? request.current : choiceAnswers.dequeue();
    }
    std::optional<FigureChoice> figureFile(QWidget*, const QString&,
                                           const FigureChoice& current) override {
        figureRequests << current;
        return figureAnswers.isEmpty() ? std::nullopt : figureAnswers.dequeue();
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
