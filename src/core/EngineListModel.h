#pragma once

// The entries of an engine box: a view of Engines in which each row carries the whole
// engine it stands for, so a box or its view reads any field (a role) and a new field
// needs no list of its own. The rows keep the Engines index of their engine, as the boxes
// leave some engines out; Reload makes them anew after every change of Engines.

#include "core/modSearch.h"

#include <QAbstractListModel>
#include <QList>

Q_DECLARE_METATYPE(modSearch::SearchEngine)

class EngineListModel final : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role {
        IndexRole = Qt::UserRole, // int: the Engines index of the row's engine
        EngineRole,               // modSearch::SearchEngine: the whole engine
    };
    // Which engines have a row, in the order of Engines.
    enum class Rows {
        // The strip's box: the usable engines (modSearch::IsUsableEngine), then the
        // Website item, which stands for no engine and has neither role.
        UsableThenWebsite,
        // The options dialog's lists: every engine with a name.
        Named,
    };

    explicit EngineListModel(Rows rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The display and edit roles give the engine's Name ("Website" for that item); the
    // decoration role its icon (EngineIcon), or a blank one of the same size for an engine
    // without one, for the Website item and while icons are held back.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Engines has been replaced or changed: every row anew.
    void Reload();
    // Off: every row shows the blank icon and no icon file is read (the strip until its
    // first frame is on screen). On, the default: each row reads its icon when it is
    // first shown. Turning it on refreshes the rows' icons.
    void SetIconsShown(bool shown);
    // The icon files named by the rows were stored anew: they are read again.
    void ReloadIcons();
    // The Engines index a row stands for; -1 for the Website item and a row of none.
    int EngineIndex(int row) const;
    // The row of the engine at an Engines index; -1 when it has none.
    int RowOf(int engineIndex) const;

  private:
    // Tells the views that every row's icon may have changed.
    void IconsChanged();

    Rows rows_;
    bool iconsShown_ = true;
    QList<int> engineIndices_; // of each row but the Website item
};
