#pragma once

class QTableView;

namespace tv {

class GridModel;

// Shows a grid model in a read-only list of whole rows with fixed row heights, and keeps the
// list's cursor and the table's current record on the same row both ways.
void bindGrid(QTableView* view, GridModel* model);

} // namespace tv
