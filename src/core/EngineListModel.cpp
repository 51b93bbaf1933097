/*
 * Maps the rows of a flat list to positions in the global Engines through engineIndices_, which
 * only Reload fills. A new model therefore lists no engine until Reload has run. data() turns a
 * row into an index first and reads the engine's fields live from Engines, so a field edited in
 * place shows without a copy here, though views hear of it only through a signal.
 */
#include "core/EngineListModel.h"

#include "core/EngineIcons.h"

#include <algorithm>

using modSearch::Engines;

EngineListModel::EngineListModel(Rows rows, QObject* parent)
    : QAbstractListModel(parent), rows_(rows) {}

int EngineListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows of a flat list have no children.
    if (parent.isValid())
        return 0;
    return int(engineIndices_.size()) + (rows_ == Rows::UsableThenWebsite ? 1 : 0);
}

QVariant EngineListModel::data(const QModelIndex& index, int role) const {
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
    const bool icon = role == Qt::DecorationRole;
    if (!index.isValid() || index.row() >= rowCount() ||
        (!text && !icon && role != IndexRole && role != EngineRole))
        return {};
    const int engineIndex = EngineIndex(index.row());
    // The row is already known to be in range, so a negative index here can only be the Website
    // item.
    if (engineIndex < 0) {
        if (icon)
            return modSearch::BlankEngineIcon();
        return text ? QVariant(QStringLiteral("Website")) : QVariant();
    }
    if (role == IndexRole)
        return engineIndex;
    // Rows out of step with Engines give nothing rather than another engine's fields; the
    // owner reloads them after every change.
    if (engineIndex >= Engines.size())
        return {};
    const modSearch::SearchEngine& engine = Engines.at(engineIndex);
    if (icon) {
        return iconsShown_ && !engine.IconFile.isEmpty() ? modSearch::EngineIcon(engine.IconFile)
                                                         : modSearch::BlankEngineIcon();
    }
    return text ? QVariant(engine.Name) : QVariant::fromValue(engine);
}

void EngineListModel::Reload() {
    beginResetModel();
    engineIndices_.clear();
    // Box positions are 16-bit signed like the indices: the Website item takes the last one.
    const int website = rows_ == Rows::UsableThenWebsite ? 1 : 0;
    // The limit counts engines looked at, not rows made: an unusable engine uses up a place too.
    const int count = std::min<int>(int(Engines.size()), modSearch::MaxListEntries - website);
    engineIndices_.reserve(count);
    for (int i = 0; i < count; ++i) {
        const modSearch::SearchEngine& engine = Engines.at(i);
        const bool listed =
            rows_ == Rows::Named ? !engine.Name.isEmpty() : modSearch::IsUsableEngine(engine);
        if (listed)
            engineIndices_.append(i);
    }
    endResetModel();
}

void EngineListModel::SetIconsShown(bool shown) {
    const bool changed = shown != iconsShown_;
    iconsShown_ = shown;
    if (changed && shown)
        IconsChanged();
}

void EngineListModel::ReloadIcons() {
    // Every picture is forgotten before the signal goes out, since a view may ask for icons again
    // while handling it.
    for (const int engineIndex : std::as_const(engineIndices_)) {
        if (engineIndex < Engines.size() && !Engines.at(engineIndex).IconFile.isEmpty())
            modSearch::ForgetEngineIcon(Engines.at(engineIndex).IconFile);
    }
    IconsChanged();
}

void EngineListModel::IconsChanged() {
    // Without rows, index(0) would be invalid and the range meaningless.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
}

int EngineListModel::EngineIndex(int row) const {
    // With engineIndices_ {0, 2, 5}, row 2 gives 5, and row 3, the Website item, gives -1.
    return row >= 0 && row < engineIndices_.size() ? engineIndices_.at(row) : -1;
}

int EngineListModel::RowOf(int engineIndex) const {
    return int(engineIndices_.indexOf(engineIndex));
}
