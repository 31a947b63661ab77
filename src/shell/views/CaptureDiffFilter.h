#pragma once
// Which rows of two compared captures show, and in which order: the text typed
// matches a row's kind, id or name (any case), the kind chosen keeps that kind's
// rows only, and a column clicked sorts by its values (numbers as numbers).

#include <QSortFilterProxyModel>
#include <optional>

#include "shell/views/CaptureDiffModel.h"

class CCaptureDiffFilter final : public QSortFilterProxyModel {
public:
    explicit CCaptureDiffFilter(CCaptureDiffModel& rows, QObject* parent = nullptr);

    void SetText(const QString& text);
    // None: every kind.
    void SetKind(std::optional<EDiffWhat> kind);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    CCaptureDiffModel& m_rows;
    QString m_text;
    std::optional<EDiffWhat> m_kind;
};
