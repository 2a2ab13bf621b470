#pragma once

#include "FigureFile.h"
#include "ImportOutcome.h"

#include <QString>

#include <optional>

class QWidget;

namespace quorvex {

// How a recording is to be read, besides its layout: asked once the file is chosen.
struct OpenChoices {
    bool electrodesFromZero = false;
    QString channelMap; // empty: none
    ClusterChoice clusters = ClusterChoice::LeaveOutNoise;
};

// What the open options ask: which choices the layout takes, and the last ones given.
struct OpenChoicesRequest {
    QString layout; // "Pairs", "NWB", ...: the dialog's title names it
    QString path;   // the file or folder chosen
    bool channelMap = false;
    bool clusters = false;
    OpenChoices current;
};

// Where a figure goes: the file named, the format of the filter chosen beside it (which a
// name without an extension takes) and, for PNG, the pixels per screen pixel.
struct FigureChoice {
    QString path;
    std::optional<FigureFormat> filter;
    double scale = kDefaultFigureScale;
};

// Every modal question and message of the workbench goes through this interface, so tests
// can script the answers and read what the user would have been told.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // The file to open, or an empty string when the user cancels. The dialog starts in
    // directory; when that is empty, wherever the dialogs were last used.
    virtual QString openFileName(QWidget* parent, const QString& caption,
                                 const QString& directory) = 0;
    // The file to save to, or an empty string when the user cancels.
    virtual QString saveFileName(QWidget* parent, const QString& caption) = 0;
    // The folder to open, or an empty string when the user cancels.
    virtual QString openDirectoryName(QWidget* parent, const QString& caption) {
        Q_UNUSED(parent);
        Q_UNUSED(caption);
        return {};
    }
    // The open options, nothing when the user cancels. Dialogs that never ask accept the
    // choices they are given.
    virtual std::optional<OpenChoices> openChoices(QWidget* parent,
                                                   const OpenChoicesRequest& request) {
        Q_UNUSED(parent);
        return request.current;
    }
    // The file a figure is saved to, nothing when the user cancels; current holds the
    // resolution offered. Dialogs that never ask save nothing.
    virtual std::optional<FigureChoice> figureFile(QWidget* parent, const QString& caption,
                                                   const FigureChoice& current) {
        Q_UNUSED(parent);
        Q_UNUSED(caption);
        Q_UNUSED(current);
        return std::nullopt;
    }
    // A plain message box with one OK button.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // An information box with one OK button.
    virtual void information(QWidget* parent, const QString& text) = 0;
    // The standard error box.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // A question with Yes and No buttons; true for Yes. Dialogs that never ask (batch
    // runs, benchmarks) answer No, which keeps what the user chose.
    virtual bool question(QWidget* parent, const QString& text) {
        Q_UNUSED(parent);
        Q_UNUSED(text);
        return false;
    }
};

// The real dialogs, on QFileDialog and QMessageBox.
class QtUserDialogs : public UserDialogs {
public:
    QString openFileName(QWidget* parent, const QString& caption,
                         const QString& directory) override;
    QString saveFileName(QWidget* parent, const QString& caption) override;
    QString openDirectoryName(QWidget* parent, const QString& caption) override;
    std::optional<OpenChoices> openChoices(QWidget* parent,
                                           const OpenChoicesRequest& request) override;
    std::optional<FigureChoice> figureFile(QWidget* parent, const QString& caption,
                                           const FigureChoice& current) override;
    void message(QWidget* parent, const QString& text) override;
    void information(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text) override;

private:
    QString lastDirectory_;
};

} // namespace quorvex
