#pragma once
// "Mouse Control": the twelve navigation factors, six for the plan views and six
// for the perspective view. OK takes them only when every field holds a finite
// number above 0.

#include <QDialog>
#include <QLineEdit>
#include <array>

#include "propagation/PropNavigation.h"

class CPROPViewerMouseControlDlg final : public QDialog {
    Q_OBJECT
public:
    CPROPViewerMouseControlDlg(const SPropFactors& factors, QWidget* parent = nullptr);
    // The factors as accepted (the ones given until OK succeeds).
    const SPropFactors& Factors() const { return m_factors; }
    QLineEdit* Field(EPropFactor factor) const { return m_fields[static_cast<std::size_t>(factor)]; }
    // The field that refused OK, or none.
    QLineEdit* Refused() const { return m_refused; }

    void accept() override;

private:
    SPropFactors m_factors;
    std::array<QLineEdit*, PROP_FACTOR_COUNT> m_fields{};
    QLineEdit* m_refused = nullptr;
};
