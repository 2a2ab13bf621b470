/*
 * Places each unit's value on the electrode grid by its code, under one of two code layouts:
 * locesp for pairs, locespcols for multicolumn. Codes that map to no cell are kept by index in
 * outside instead. Both go through Place, which checks sizes and dimensions before any code is
 * read.
 */
#include "GridLocation.h"

#include "exchange/UnitCode.h"

#include <cmath>
#include <optional>
#include <stdexcept>

namespace quorvex::unitclust {

namespace {

struct Cell {
    int row, column;
};

using CellOf = std::optional<Cell> (*)(double code, int elecx, int elecy);

// The comparisons are made on doubles before any cast, so that a NaN, an infinite or a huge
// code lands outside the grid instead of on a cell picked by an overflowing conversion.
std::optional<Cell> PairsCell(double code, int elecx, int elecy) {
    const double whole = std::floor(code);
    if (!(whole >= 0)) return std::nullopt;
    const double electrode = std::floor(whole / kSubunitsPerElectrode);
    const double row = std::floor(electrode / elecx) + 1;
    // Only the row needs a bound: the modulo below keeps the column within elecx electrodes.
    if (!(row <= elecy)) return std::nullopt;
    const int e = static_cast<int>(electrode);
    const int subunit = static_cast<int>(whole - kSubunitsPerElectrode * electrode);
    // Each electrode spans kSubunitsPerElectrode columns, and electrodes fill a row of elecx
    // before the next row starts. The column, from 1, is the electrode's place in its row times
    // that span, plus the subunit.
    return Cell{static_cast<int>(row), kSubunitsPerElectrode * (e % elecx) + subunit + 1};
}

std::optional<Cell> MulticolumnCell(double code, int elecx, int elecy) {
    const double whole = std::floor(code);
    if (!(whole >= 1 && whole <= static_cast<double>(elecx) * elecy)) return std::nullopt;
    const int k = static_cast<int>(whole) - 1;
    // Codes count from 1 along the rows, so code elecx + 1 is row 2, column 1.
    return Cell{k / elecx + 1, k % elecx + 1};
}

GridLocation Place(std::span<const double> values, std::span<const double> codes, int elecx,
                   int elecy, CellOf cellOf) {
    if (values.size() != codes.size())
        throw std::invalid_argument("One value per unit code is needed");
    if (elecx < 1 || elecy < 1) throw std::invalid_argument("The grid needs a row and a column");
    GridLocation out;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (const std::optional<Cell> cell = cellOf(codes[i], elecx, elecy))
            out.map.set(cell->row, cell->column, values[i]);
        else
            out.outside.push_back(static_cast<int>(i));
    }
    return out;
}

} // namespace

GridLocation locesp(std::span<const double> values, std::span<const double> codes, int elecx,
                    int elecy) {
    return Place(values, codes, elecx, elecy, PairsCell);
}

GridLocation locespcols(std::span<const double> values, std::span<const double> codes, int elecx,
                        int elecy) {
    return Place(values, codes, elecx, elecy, MulticolumnCell);
}

} // namespace quorvex::unitclust
