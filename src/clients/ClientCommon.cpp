/*
 * Holds helpers shared by the client windows: loading the client-category tree with its root
 * selected, reading the selected category's code path, and opening a client query into a grid.
 */
#include "clients/ClientCommon.h"

#include "data/DataDm.h"
#include "widgets/DataGrid.h"
#include "platform/Messages.h"

#include <QTreeWidget>

void LoadClientTypeTree(QTreeWidget* tree, const QString& rootCaption)
{
    try {
        // A database error is reported, not thrown; the tree is still expanded if it got a root.
        dmData->LoadCodeTree(tree, rootCaption, QStringLiteral("clttype"));
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("打开操作失败，请检查数据连接... ") + QLatin1Char('\n') + e.message(), MessError);
    }
    if (QTreeWidgetItem* root = tree->topLevelItem(0)) {
        root->setExpanded(true);
        tree->setCurrentItem(root);
    }
}

QString CurrentCategoryPath(const QTreeWidget* tree)
{
    const QTreeWidgetItem* node = tree->currentItem();
    // No selection, or the root itself, gives an empty path.
    if (!node || !node->parent()) return {};
    return TreeNodeData::of(node).likeCode;
}

bool OpenClientList(const ClientSql& q, Dataset& ds, DataGrid* grid)
{
    const bool ok = dmData->OpenQuery(q.sql, ds, q.params);
    // The grid is refreshed even when the query failed.
    grid->refresh();
    return ok;
}
