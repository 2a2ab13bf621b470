#pragma once

#include <QDialog>
#include <QPixmap>

class QPushButton;

namespace quorvex {

// Help > "About": a small window that names the program and its version. It does not block
// the main window, and "OK" only hides it for the next time.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    QPushButton* okButton() const { return okButton_; }

    // The program's picture: a small raster with a stimulus mark, drawn rather than shipped.
    static QPixmap ProgramPicture(int size);

public slots:
    // Shows the box centred on the screen, or brings it to the front when it is up.
    void showAbout();

private:
    QPushButton* okButton_ = nullptr;
};

} // namespace quorvex
