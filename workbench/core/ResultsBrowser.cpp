/*
 * Holds one loaded set of classification results and serves it eight charts at a time. LoadResults
 * fills the unit codes and the matrix. Page, UnitOfSlot and SelectUnit all reach the columns
 * through pageOffset_, the number of columns before the current page, which the page buttons move
 * in steps of eight. The dismissal list collects unit codes chosen from charts, and DismissUnits
 * applies it to a data set.
 */
#include "ResultsBrowser.h"

#include <algorithm>

namespace quorvex {

std::optional<ResultFileError> ResultsBrowser::LoadResults(const std::string& dimensionPath,
                                                           const std::string& matrixPath,
                                                           Routine routine) {
    DimensionFileRead dimension = ReadDimensionFile(dimensionPath);
    if (!dimension.ok()) return dimension.error;
    // The matrix file is read with the row and column counts the dimension file gave.
    ResultMatrixRead matrix =
        ReadResultMatrixFile(matrixPath, dimension.data.rows1, dimension.data.columns);
    if (!matrix.ok()) return matrix.error;

    loadedRoutine_ = routine;
    units_ = std::move(dimension.data.codes);
    matrix_ = std::move(matrix.data);
    dismissList_.clear();
    pageOffset_ = 0;
    return std::nullopt;
}

std::string ResultsBrowser::PageLabel() const {
    if (!loaded()) return "Page 0 of 0";
    // The first page is numbered 0: with 20 columns the pages read 0/2, 1/2 and 2/2.
    return "Page " + std::to_string(pageOffset_ / kSlots) + "/" +
           std::to_string(ResultColumns() / kSlots);
}

bool ResultsBrowser::NextResultPage() {
    // With 20 columns the offsets are 0, 8 and 16, and at 16 the test 16 >= 12 stops further
    // paging. With fewer than eight columns the first page is already the last.
    if (pageOffset_ >= ResultColumns() - kSlots) return false;
    pageOffset_ += kSlots;
    return true;
}

bool ResultsBrowser::PreviousResultPage() {
    if (pageOffset_ <= 0) return false;
    pageOffset_ -= kSlots;
    return true;
}

std::vector<ResultsBrowser::Slot> ResultsBrowser::Page(const DrawingParameters& params,
                                                       double recordingTime) const {
    std::vector<Slot> page(kSlots);
    if (!loaded()) return page;
    for (int k = 1; k <= kSlots; ++k) {
        const int column = pageOffset_ + k;
        // Slots past the last column keep column 0 and empty bars.
        if (column > ResultColumns()) break;
        Slot& slot = page[static_cast<std::size_t>(k - 1)];
        slot.column = column;
        slot.code = units_[static_cast<std::size_t>(column - 1)];
        slot.x.reserve(static_cast<std::size_t>(matrix_.rows));
        slot.y.reserve(static_cast<std::size_t>(matrix_.rows));
        for (int q = 1; q <= matrix_.rows; ++q) {
            slot.x.push_back(ResultRowX(*loadedRoutine_, q, params, recordingTime));
            slot.y.push_back(matrix_.at(q, column));
        }
    }
    return page;
}

std::optional<int> ResultsBrowser::UnitOfSlot(int slot, std::string* error) const {
    const int column = pageOffset_ + slot;
    // Before a load there are no columns, so every slot lands here and gets the message to press
    // Plot.
    if (slot < 1 || slot > kSlots || column > ResultColumns()) {
        *error = loaded() ? "Chart " + std::to_string(slot) + " of this page shows no unit: the " +
                                "results have " + std::to_string(ResultColumns()) + " unit columns."
                          : std::string("No results are loaded: press Plot first.");
        return std::nullopt;
    }
    const int code = units_[static_cast<std::size_t>(column - 1)];
    // The code later indexes the data set's spike columns, so it has to lie in 1..kMaxUnits.
    if (code < 1 || code > kMaxUnits) {
        *error = "Result column " + std::to_string(column) + " holds the unit code " +
                 std::to_string(code) + ", which names no unit of a data set (1 to " +
                 std::to_string(kMaxUnits) + ").";
        return std::nullopt;
    }
    return code;
}

bool ResultsBrowser::SelectUnit(int slot, std::string* error) {
    const std::optional<int> code = UnitOfSlot(slot, error);
    if (!code) return false;
    // The same unit may appear more than once, so the cap counts choices, not distinct units.
    if (static_cast<int>(dismissList_.size()) >= ResultColumns()) {
        *error = "The list of units to dismiss already holds " +
                 std::to_string(dismissList_.size()) +
                 " entries, as many as there are result columns.";
        return false;
    }
    dismissList_.push_back(*code);
    return true;
}

std::vector<int> ResultsBrowser::UnitsToDismiss() const {
    std::vector<int> units;
    for (const int code : dismissList_)
        if (std::find(units.begin(), units.end(), code) == units.end()) units.push_back(code);
    return units;
}

void ResultsBrowser::DismissUnits(DataSet& data) const {
    // A repeated code clears the same column again, which changes nothing further.
    for (const int code : dismissList_)
        data.SpikeTimes[static_cast<std::size_t>(code)].clear();
}

} // namespace quorvex
