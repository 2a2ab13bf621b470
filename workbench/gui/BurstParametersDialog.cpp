/*
 * Builds the parameters dialog of one Bursts command from the method table BurstMethodsOf returns:
 * a combo box of methods and a stacked page per method, with a check box for each whole 0-to-1
 * parameter and a line edit for every other one. Fields are kept in fields_ by method and
 * parameter in table order, so the same indices reach the table, the widgets and a choice's
 * values. open and Reset fill every page through showChoice from the stored or the default choice.
 * OK reads every page through ReadBurstParameterTexts, then either saves the choice and emits
 * choiceAccepted, or shows the chosen method's error and stays open.
 */
#include "BurstParametersDialog.h"

#include "UserDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvex {

namespace {

// The title also names the dialog's object, with spaces removed: "Detect Bursts" gives
// "DetectBurstsDialog".
const char* Title(BurstCommand command) {
    switch (command) {
    case BurstCommand::UnitBursts:
        return "Detect Bursts";
    case BurstCommand::NetworkBursts:
        return "Network Bursts";
    case BurstCommand::SpikeTimeTiling:
        break;
    }
    return "Spike Time Tiling";
}

// A yes/no setting is a whole number from 0 to 1: a box to tick, not a number to type.
bool IsSwitch(const bursts::ParameterInfo& p) {
    // Exact comparisons: a parameter ranging from 0 to 2, or one not whole, gets a line edit.
    return p.whole && p.minimum == 0.0 && p.maximum == 1.0;
}

QString SwitchCaption(const bursts::ParameterInfo& p) {
    QString caption = QString::fromUtf8(p.caption);
    // The box itself stands for yes, so the caption loses its " (1: yes)" suffix.
    return caption.remove(QStringLiteral(" (1: yes)"));
}

QString FieldLabel(const bursts::ParameterInfo& p) {
    const QString unit = QString::fromUtf8(p.unit);
    QString label = QString::fromUtf8(p.caption);
    // A caption "Maximum interval" with unit "s" reads "Maximum interval [s]:"; with no unit,
    // "Maximum interval:".
    if (!unit.isEmpty()) label += QStringLiteral(" [") + unit + QLatin1Char(']');
    return label + QLatin1Char(':');
}

QString RangeTip(const bursts::ParameterInfo& p, const QLocale& locale) {
    // A whole parameter ranging from 1 to 10 with default 3 reads "name: 1 to 10, whole numbers,
    // default 3", with numbers in the dialog's locale.
    return QStringLiteral("%1: %2 to %3%4, default %5")
        .arg(QLatin1String(p.name), BurstParameterText(p.minimum, locale),
             BurstParameterText(p.maximum, locale),
             p.whole ? QStringLiteral(", whole numbers") : QString(),
             BurstParameterText(p.defaultValue, locale));
}

} // namespace

BurstParametersDialog::BurstParametersDialog(BurstCommand command, UserDialogs& dialogs,
                                             QWidget* parent)
    : QDialog(parent), command_(command), dialogs_(dialogs) {
    setModal(false);
    setWindowTitle(QString::fromLatin1(Title(command)));
    setObjectName(QString::fromLatin1(Title(command)).remove(QLatin1Char(' ')) +
                  QStringLiteral("Dialog"));
    const auto& methods = BurstMethodsOf(command);
    // Owned by the dialog: a command with one method never puts the box in a layout.
    methodBox_ = new QComboBox(this);
    methodBox_->setObjectName(QStringLiteral("methodBox"));
    // No parent yet: the stack is reparented to the dialog when it is added to the layout below.
    pages_ = new QStackedWidget;
    for (std::size_t m = 0; m < methods.size(); ++m) {
        methodBox_->addItem(QString::fromUtf8(methods[m].caption));
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        form->setContentsMargins(0, 0, 0, 0);
        QList<QWidget*> fields;
        for (std::size_t k = 0; k < methods[m].parameters.size(); ++k) {
            const bursts::ParameterInfo& p = methods[m].parameters[k];
            QWidget* field = nullptr;
            if (IsSwitch(p)) {
                auto* box = new QCheckBox(SwitchCaption(p));
                form->addRow(box);
                field = box;
            } else {
                auto* edit = new QLineEdit;
                edit->setMinimumWidth(120);
                form->addRow(FieldLabel(p), edit);
                field = edit;
            }
            // Fields are named after their parameters, so they can be found by name.
            field->setObjectName(QLatin1String(p.name));
            field->setToolTip(RangeTip(p, locale()));
            fields << field;
        }
        pages_->addWidget(page);
        fields_ << fields;
    }
    connect(methodBox_, &QComboBox::currentIndexChanged, pages_, &QStackedWidget::setCurrentIndex);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    okButton_ = buttons->button(QDialogButtonBox::Ok);
    okButton_->setObjectName(QStringLiteral("okButton"));
    resetButton_ = buttons->addButton(QStringLiteral("Reset to defaults"),
                                      QDialogButtonBox::ResetRole);
    resetButton_->setObjectName(QStringLiteral("resetButton"));
    connect(okButton_, &QPushButton::clicked, this, &BurstParametersDialog::onOk);
    connect(resetButton_, &QPushButton::clicked, this, &BurstParametersDialog::onReset);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    if (methods.size() > 1) {
        auto* methodRow = new QFormLayout;
        methodRow->addRow(QStringLiteral("Method:"), methodBox_);
        layout->addLayout(methodRow);
    } else {
        // With one method the box stays hidden at index 0, which onOk still reads as the chosen
        // method.
        methodBox_->hide();
    }
    layout->addWidget(pages_);
    layout->addWidget(buttons);
}

QLineEdit* BurstParametersDialog::edit(int method, int k) const {
    // value() gives null for an index out of range, and qobject_cast gives null for the other kind
    // of field, so edit on a check box returns null.
    return qobject_cast<QLineEdit*>(fields_.value(method).value(k));
}

QCheckBox* BurstParametersDialog::checkBox(int method, int k) const {
    return qobject_cast<QCheckBox*>(fields_.value(method).value(k));
}

void BurstParametersDialog::open() {
    showChoice(LoadBurstChoice(command_));
    QDialog::show();
    raise();
    activateWindow();
}

void BurstParametersDialog::showChoice(const BurstParameterChoice& choice) {
    methodBox_->setCurrentIndex(choice.method);
    pages_->setCurrentIndex(choice.method);
    for (int m = 0; m < fields_.size(); ++m)
        for (int k = 0; k < fields_[m].size(); ++k) {
            // choice.values must hold an entry for every field of every method, as indexed by the
            // loops.
            const double value = choice.values[m][k];
            if (QCheckBox* box = checkBox(m, k))
                box->setChecked(value != 0.0);
            else
                edit(m, k)->setText(BurstParameterText(value, locale()));
        }
}

void BurstParametersDialog::onReset() {
    // Defaults refill every page, not just the shown one, while the method currently picked stays
    // selected.
    BurstParameterChoice defaults = DefaultBurstChoice(command_);
    defaults.method = methodBox_->currentIndex();
    showChoice(defaults);
}

void BurstParametersDialog::onOk() {
    const auto& methods = BurstMethodsOf(command_);
    // Starting from the stored choice means a method whose texts fail keeps its stored values.
    BurstParameterChoice choice = LoadBurstChoice(command_);
    choice.method = methodBox_->currentIndex();
    // Every method's fields are read, so a switch back finds what was typed; only the
    // chosen method's must pass.
    for (int m = 0; m < fields_.size(); ++m) {
        QStringList texts;
        for (int k = 0; k < fields_[m].size(); ++k)
            texts << (checkBox(m, k) ? (checkBox(m, k)->isChecked() ? QStringLiteral("1")
                                                                      : QStringLiteral("0"))
                                     : edit(m, k)->text());
        const BurstParameterCheck check =
            ReadBurstParameterTexts(methods[static_cast<std::size_t>(m)].parameters, texts,
                                    locale());
        if (check.ok()) {
            choice.values[m] = check.values;
        } else if (m == choice.method) {
            dialogs_.error(this, check.message);
            // check.field indexes the chosen method's fields; edit is null for a check box, so
            // focus moves only to a line edit.
            if (QLineEdit* bad = edit(m, check.field)) {
                bad->setFocus();
                bad->selectAll();
            }
            return;
        }
    }
    // Saved before the signal, so receivers that read the stored settings see this choice.
    SaveBurstChoice(command_, choice);
    accept();
    emit choiceAccepted(choice);
}

} // namespace quorvex
