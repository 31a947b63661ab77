/*
 * Edits a copy of the navigation factors in two groups of six line edits, ortho then perspective,
 * each filled with the factor's current value. accept() parses every field. The first field that
 * fails keeps the dialog open with its text selected. Only when all fields parse does the copy
 * take the new values, so Factors() still returns the given values after a refusal or a cancel.
 */
#include "propagation/views/PropViewerMouseControlDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

// The labels for one group; index i is also the offset from the group's first factor.
constexpr const char* kFieldNames[6] = {"Wheel Factor Slow", "Wheel Factor Normal", "Wheel Factor Fast",
                                        "Drag Factor Slow",  "Drag Factor Normal",  "Drag Factor Fast"};
// The fields' control ids, ortho then perspective, in the order of kFieldNames.
constexpr int kOrthoIds[6] = {1036, 1041, 1042, 1043, 1044, 1045};
constexpr int kPerspIds[6] = {1046, 1047, 1048, 1049, 1050, 1051};

// Accepts only a string that strtof consumes entirely: " 2.5 " passes after trimming, while
// "2.5x", "", "0" and "nan" fail.
bool ParseFactor(const QString& text, float* value) {
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty()) return false;
    char* end = nullptr;
    const float parsed = std::strtof(bytes.constData(), &end);
    if (end != bytes.constData() + bytes.size() || !IsUsablePropFactor(parsed)) return false;
    *value = parsed;
    return true;
}

}  // namespace

CPROPViewerMouseControlDlg::CPROPViewerMouseControlDlg(const SPropFactors& factors, QWidget* parent)
    : QDialog(parent), m_factors(factors) {
    setObjectName("473");
    setWindowTitle("Mouse Control");
    auto* groups = new QHBoxLayout;
    const auto group = [&](const char* title, EPropFactor first, const int* ids) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        for (int i = 0; i < 6; ++i) {
            // The factors of a group must be consecutive enum values starting at its first.
            const auto factor = static_cast<EPropFactor>(first + i);
            // Seven significant digits, so 0.1f shows as 0.1 rather than its longer double
            // expansion.
            auto* field = new QLineEdit(QString::number(static_cast<double>(factors[factor]), 'g', 7), box);
            field->setObjectName(QString::number(ids[i]));
            form->addRow(kFieldNames[i], field);
            m_fields[static_cast<std::size_t>(factor)] = field;
        }
        groups->addWidget(box);
    };
    // Wheel then drag within each group, as the factors' own order has them.
    group("Ortho Views Mouse Control", PROP_ORTHO_WHEEL_SLOW, kOrthoIds);
    group("Perspective View Mouse Control", PROP_PERSP_WHEEL_SLOW, kPerspIds);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    auto* hint = new QLabel("Each factor must be a number greater than 0.", this);
    layout->addWidget(hint);
    layout->addWidget(buttons);
}

void CPROPViewerMouseControlDlg::accept() {
    // Parsing into a copy means a refusal partway through leaves m_factors as given.
    SPropFactors read = m_factors;
    m_refused = nullptr;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (ParseFactor(m_fields[i]->text(), &read.values[i])) continue;
        m_refused = m_fields[i];
        m_refused->setFocus();
        m_refused->selectAll();
        return;  // the dialog stays open on the field to mend
    }
    m_factors = read;
    QDialog::accept();
}
