/*
 * Builds a non-modal about window: a raised panel holds a drawn picture, the name, the version and
 * a description, with an OK button under it. ProgramPicture paints that picture at any size, and
 * the same pixmap also serves as the window icon. showAbout is the entry point. It centres the box
 * on the primary screen only when the box is hidden, so a second call just brings the open window
 * forward.
 */
#include "AboutBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvex {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("Quorvex v2.0"));
    // Not modal, so show() returns at once and the main window stays usable while the box is up.
    setModal(false);
    setMinimumSize(298, 207);

    auto* panel = new QFrame;
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    auto* picture = new QLabel;
    picture->setPixmap(ProgramPicture(64));
    picture->setFixedSize(64, 64);
    picture->setScaledContents(true);
    auto* name = new QLabel(QStringLiteral("<b>Quorvex</b>"));
    auto* version = new QLabel(QStringLiteral("Version 2.0"));
    auto* lines =
        new QLabel(QStringLiteral("Spike train analysis for multi-electrode array recordings:\n"
                                  "rasters, PSTH classification, activity maps and\n"
                                  "conditioned spikes.\n\n"
                                  "Help > Help Topics tells how to use it. Questions and\n"
                                  "reports: the maintainers of your Quorvex installation."));
    auto* grid = new QGridLayout(panel);
    // The picture spans rows 0 and 1 of column 0, so the name and version stack beside it. The
    // description spans both columns in row 2. Stretching column 1 gives any spare width to the
    // text.
    grid->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(name, 0, 1);
    grid->addWidget(version, 1, 1, Qt::AlignTop);
    grid->addWidget(lines, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    okButton_ = new QPushButton(QStringLiteral("OK"));
    okButton_->setObjectName(QStringLiteral("aboutOkButton"));
    okButton_->setDefault(true);
    // Hiding rather than closing keeps the dialog object and its position for the next showAbout.
    connect(okButton_, &QPushButton::clicked, this, &QDialog::hide);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(okButton_, 0, Qt::AlignHCenter);
    setWindowIcon(ProgramPicture(64));
}

QPixmap AboutBox::ProgramPicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(QColor(255, 255, 240));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are laid out on a 16 by 16 grid. At size 64 the unit is 4 px, so the trace baseline
    // at 4 units sits at 16 px.
    const double unit = size / 16.0;
    // Rows of spikes under a stimulus trace, as the main chart shows a recording; a fixed
    // seed keeps the picture the same on every start.
    QRandomGenerator dots(7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    // There are 5 rows of 6 dots, centred at 6.5, 8.5 … 14.5 units. Each x is 1.5 plus a value in
    // [0, 13) units, so the dots stay inside the picture (26 to 58 px down at size 64).
    for (int row = 0; row < 5; ++row)
        for (int k = 0; k < 6; ++k)
            p.drawEllipse(QPointF(unit * (1.5 + dots.bounded(13.0)), unit * (6.5 + 2 * row)),
                          unit * 0.45, unit * 0.45);
    // The trace runs along y = 4 from x 1 to 5, steps up to y = 2 until x 7, and then returns to y
    // = 4 up to x 15: one rectangular pulse above the dot rows.
    p.setPen(QPen(Qt::red, unit * 0.6));
    p.setBrush(Qt::NoBrush);
    const QPointF trace[] = {{unit, unit * 4},     {unit * 5, unit * 4}, {unit * 5, unit * 2},
                             {unit * 7, unit * 2}, {unit * 7, unit * 4}, {unit * 15, unit * 4}};
    p.drawPolyline(trace, 6);
    return pixmap;
}

void AboutBox::showAbout() {
    if (!isVisible()) {
        // Sizing comes first so rect() gives the laid-out size the centring needs. Only a hidden
        // box is moved, so an open one the user dragged stays put.
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    // For a box that is already visible, these two calls are what bring it to the front and give
    // it focus.
    raise();
    activateWindow();
}

} // namespace quorvex
