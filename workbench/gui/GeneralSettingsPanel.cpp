/*
 * Builds the General Settings group box: a row of buttons, twelve captioned text fields described
 * by kFields, a spin box for k-means starts, a combo box for curve normalisation and a reset
 * button. Every control starts from the stored preferences and stores the user's changes at once:
 * the text fields on textEdited, the spin box and the combo box on their change signals. Texts put
 * in by setWindowTexts and by resetToDefaults are not stored, since setText does not emit
 * textEdited and the reset blocks the other two controls' signals. The panel's Save Changes and
 * chart buttons only re-emit signals, and the owner acts on them.
 */
#include "GeneralSettingsPanel.h"

#include "CurveNormalisationSetting.h"
#include "KmeansStartsSetting.h"
#include "StoredSettingsTexts.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace quorvex {

namespace {

// One row's object name and tool tip; kFields is indexed by GeneralSettingsPanel::Field.
struct FieldDescription {
    const char* objectName;
    const char* hint;
};

// Entries must stay in Field order, because the constructor pairs kFields[i] with caption i and
// stored field i; the array bound FieldCount rejects extra entries at compile time.
constexpr FieldDescription kFields[GeneralSettingsPanel::FieldCount] = {
    {"figuresXEdit", "Rows of histogram plots per figure page"},
    {"figuresYEdit", "Columns of histogram plots per figure page"},
    {"electrodesXEdit", "Electrode grid width"},
    {"electrodesYEdit", "Electrode grid height"},
    {"kMeansClassesEdit", "Number of classes of the k-means classification"},
    {"minSpikesEdit", "Units with fewer spikes are left out of the classification"},
    {"binSizeEdit", "Histogram bin width in seconds"},
    {"startTimeEdit", "Start of the analysis window in seconds"},
    {"stopTimeEdit", "End of the analysis window in seconds (0: the whole recording)"},
    {"maximumLagEdit", "Maximum lag of the correlation analyses, in bins"},
    {"userIdentifier1Edit", "Value that marks a stimulus event in a spike file"},
    {"userIdentifier2Edit", "Second stimulus mark (pairs files only)"},
};

// The box says what each scaling does; the programs and the preferences know it by its
// NormalisationName.
struct NormalisationChoice {
    CurveNormalisation value;
    const char* text;
};
// The box shows each text, and each item's data is its enum value as an int, which findData and
// curveNormalisation use to map between the two.
constexpr NormalisationChoice kNormalisationChoices[] = {
    {CurveNormalisation::None, "none"},
    {CurveNormalisation::Peak, "peak = 1"},
    {CurveNormalisation::Area, "area = 1"},
    {CurveNormalisation::ZScore, "z-score"},
};

// A sunken panel frame with a 2-pixel margin, shared by every caption on the panel.
QLabel* sunkenCaption(const QString& text) {
    auto* caption = new QLabel(text);
    caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    caption->setMargin(2);
    return caption;
}

QToolButton* chartButton(const QString& name, const QString& hint, const QIcon& icon) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(icon);
    // Created hidden; showChartButtons is the only place in this panel that makes them visible.
    button->setVisible(false);
    return button;
}

} // namespace

GeneralSettingsPanel::GeneralSettingsPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("General Settings"), parent) {
    setObjectName(QStringLiteral("generalSettingsPanel"));
    setToolTip(QStringLiteral("General Settings Pane"));
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(4);

    saveChangesButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                         QStringLiteral("Save Changes"));
    saveChangesButton_->setObjectName(QStringLiteral("saveChangesButton"));
    saveChangesButton_->setToolTip(QStringLiteral("Save Parameters list"));
    QFont bold = saveChangesButton_->font();
    bold.setBold(true);
    saveChangesButton_->setFont(bold);
    connect(saveChangesButton_, &QPushButton::clicked, this,
            &GeneralSettingsPanel::saveChangesClicked);

    plotRasterButton_ =
        chartButton(QStringLiteral("plotRasterButton"), QStringLiteral("Plot Raster"),
                    style()->standardIcon(QStyle::SP_BrowserReload));
    clearChartButton_ =
        chartButton(QStringLiteral("clearChartButton"), QStringLiteral("Clear Chart"),
                    style()->standardIcon(QStyle::SP_DialogResetButton));
    connect(plotRasterButton_, &QToolButton::clicked, this,
            &GeneralSettingsPanel::plotRasterClicked);
    connect(clearChartButton_, &QToolButton::clicked, this,
            &GeneralSettingsPanel::clearChartClicked);

    auto* buttons = new QHBoxLayout;
    // Stretch 1 gives the spare width to Save Changes while the two tool buttons keep their size;
    // the row spans both grid columns.
    buttons->addWidget(saveChangesButton_, 1);
    buttons->addWidget(plotRasterButton_);
    buttons->addWidget(clearChartButton_);
    grid->addLayout(buttons, 0, 0, 1, 2);

    // The fields come back as the user left them; what the user types is kept at once,
    // what the workbench puts there for a run (the histogram dialog's window) is not.
    const SettingsTexts stored = LoadSettingsTexts(locale());
    // Rows 1 to FieldCount hold the fields, with the caption in column 0 and the edit in column 1;
    // row 0 is the button row.
    for (int i = 0; i < FieldCount; ++i) {
        QLabel* caption = sunkenCaption(SettingsTexts::Captions().at(i));
        // field(i) points into the SettingsTexts, so stored field i seeds edit i.
        auto* edit = new QLineEdit(*stored.field(i));
        // textEdited fires only when the user types, not on setText, so only the user's own
        // changes are saved; each lambda captures its own i by value.
        connect(edit, &QLineEdit::textEdited, this,
                [i](const QString& text) { SaveSettingsText(i, text); });
        edit->setObjectName(QString::fromLatin1(kFields[i].objectName));
        edit->setToolTip(QString::fromLatin1(kFields[i].hint));
        edit->setMaximumWidth(80);
        caption->setBuddy(edit);
        edits_[i] = edit;
        grid->addWidget(caption, i + 1, 0);
        grid->addWidget(edit, i + 1, 1);
    }
    // K-Means Starts and Curve Normalisation are not among the twelve parameter file fields:
    // the programs get them in their environment.
    QLabel* startsCaption = sunkenCaption(QStringLiteral("K-Means Starts"));
    kMeansStartsBox_ = new QSpinBox;
    kMeansStartsBox_->setObjectName(QStringLiteral("kMeansStartsBox"));
    kMeansStartsBox_->setToolTip(
        QStringLiteral("Random starts of the k-means classification; the one with the lowest "
                       "error is kept (10 recommended)"));
    // The spin box clamps a stored value outside 1 to kMaxKmeansStarts when it is set.
    kMeansStartsBox_->setRange(1, kMaxKmeansStarts);
    // The value is set before the connect below, so loading it does not store it again.
    kMeansStartsBox_->setValue(LoadKmeansStarts());
    kMeansStartsBox_->setMaximumWidth(80);
    startsCaption->setBuddy(kMeansStartsBox_);
    connect(kMeansStartsBox_, &QSpinBox::valueChanged, this,
            [](int starts) { SaveKmeansStarts(starts); });
    grid->addWidget(startsCaption, FieldCount + 1, 0);
    grid->addWidget(kMeansStartsBox_, FieldCount + 1, 1);

    QLabel* normalisationCaption = sunkenCaption(QStringLiteral("Curve Normalisation"));
    curveNormalisationBox_ = new QComboBox;
    curveNormalisationBox_->setObjectName(QStringLiteral("curveNormalisationBox"));
    curveNormalisationBox_->setToolTip(
        QStringLiteral("How each unit's curve is scaled before the k-means classification: "
                       "counts (none) cluster by how much a unit fires, a scaled curve clusters "
                       "by its shape whatever the rate"));
    // Items are added in kNormalisationChoices order.
    for (const NormalisationChoice& choice : kNormalisationChoices)
        curveNormalisationBox_->addItem(QString::fromLatin1(choice.text),
                                        static_cast<int>(choice.value));
    // Set before the connect, so the initial selection is not saved again.
    curveNormalisationBox_->setCurrentIndex(
        curveNormalisationBox_->findData(static_cast<int>(LoadCurveNormalisation())));
    curveNormalisationBox_->setMaximumWidth(80);
    normalisationCaption->setBuddy(curveNormalisationBox_);
    connect(curveNormalisationBox_, &QComboBox::currentIndexChanged, this,
            [this] { SaveCurveNormalisation(curveNormalisation()); });
    grid->addWidget(normalisationCaption, FieldCount + 2, 0);
    grid->addWidget(curveNormalisationBox_, FieldCount + 2, 1);

    resetButton_ = new QPushButton(QStringLiteral("Reset to defaults"));
    resetButton_->setObjectName(QStringLiteral("resetDefaultsButton"));
    resetButton_->setToolTip(
        QStringLiteral("The twelve settings, K-Means Starts and Curve Normalisation back to "
                       "their defaults"));
    connect(resetButton_, &QPushButton::clicked, this, &GeneralSettingsPanel::resetToDefaults);
    // The reset button spans both columns of row FieldCount + 3; with twelve fields that is row
    // 15, after K-Means Starts on row 13 and Curve Normalisation on row 14.
    grid->addWidget(resetButton_, FieldCount + 3, 0, 1, 2);
    // The empty stretch row below takes the leftover height, so the controls stay packed at the
    // top.
    grid->setRowStretch(FieldCount + 4, 1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

int GeneralSettingsPanel::kMeansStarts() const {
    return kMeansStartsBox_->value();
}

CurveNormalisation GeneralSettingsPanel::curveNormalisation() const {
    // Turns the selected item's data back into the enum.
    return static_cast<CurveNormalisation>(curveNormalisationBox_->currentData().toInt());
}

SettingsTexts GeneralSettingsPanel::texts() const {
    SettingsTexts t;
    // Copies each edit's current text, whether typed or set by setWindowTexts, into the matching
    // field.
    for (int i = 0; i < FieldCount; ++i)
        *t.field(i) = edits_[i]->text();
    return t;
}

void GeneralSettingsPanel::setWindowTexts(const QString& bin, const QString& start,
                                          const QString& stop) {
    // setText does not emit textEdited, so these run values are shown but not stored in the
    // preferences.
    edits_[BinSize]->setText(bin);
    edits_[StartTime]->setText(start);
    edits_[StopTime]->setText(stop);
}

void GeneralSettingsPanel::resetToDefaults() {
    // The stored settings are forgotten first, so the load below returns the defaults.
    ForgetGeneralSettings();
    const SettingsTexts defaults = LoadSettingsTexts(locale());
    for (int i = 0; i < FieldCount; ++i)
        edits_[i]->setText(*defaults.field(i));
    // Forgotten means default: the boxes need not store it again.
    const QSignalBlocker startsBlocker(kMeansStartsBox_);
    const QSignalBlocker normalisationBlocker(curveNormalisationBox_);
    // Both blockers stay in force until the function returns, after both controls have been set.
    kMeansStartsBox_->setValue(LoadKmeansStarts());
    curveNormalisationBox_->setCurrentIndex(
        curveNormalisationBox_->findData(static_cast<int>(LoadCurveNormalisation())));
}

void GeneralSettingsPanel::showChartButtons() {
    plotRasterButton_->setVisible(true);
    clearChartButton_->setVisible(true);
}

void GeneralSettingsPanel::setSaveEnabled(bool enabled) {
    // A disabled button emits no clicked signal, so saveChangesClicked stops until the button is
    // enabled again.
    saveChangesButton_->setEnabled(enabled);
}

} // namespace quorvex
