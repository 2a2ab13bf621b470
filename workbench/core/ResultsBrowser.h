#pragma once

#include "DataSet.h"
#include "exchange/ResultFiles.h"
#include "ResultPageRules.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvex {

// The results browser without its widgets: the result matrix of the last Plot, which eight
// of its columns the page shows, and the units chosen for dismissal.
class ResultsBrowser {
public:
    static constexpr int kSlots = 8;

    // One chart of the page: the result column it shows (0 when the page has no column left
    // for it) with that unit's code and its bars.
    struct Slot {
        int column = 0;
        int code = 0;
        std::vector<double> x;
        std::vector<double> y;
    };

    // Reads the dimension file and the matrix file of the routine and, only when both read
    // whole, replaces the browser state with them: first page, empty dismissal list. On an
    // error nothing changes and the error names the file and what is wrong.
    std::optional<ResultFileError> LoadResults(const std::string& dimensionPath,
                                               const std::string& matrixPath, Routine routine);

    bool loaded() const { return loadedRoutine_.has_value(); }
    // The routine whose results are loaded (none before the first Plot): the drawing rule
    // belongs to the data, not to whatever analysis was asked for since.
    std::optional<Routine> loadedRoutine() const { return loadedRoutine_; }
    int ResultRows() const { return matrix_.rows; }
    int ResultColumns() const { return static_cast<int>(units_.size()); }
    const std::vector<int>& ResultUnits() const { return units_; }
    const ResultMatrix& Matrix() const { return matrix_; }
    int PageOffset() const { return pageOffset_; }

    // "Page 0 of 0" before the first Plot, then "Page p/n" with n = ResultColumns div 8.
    std::string PageLabel() const;
    // False, and nothing changes, when there is no further page in that direction.
    bool NextResultPage();
    bool PreviousResultPage();

    // The eight charts of the current page, X by the loaded routine's rule.
    std::vector<Slot> Page(const DrawingParameters& params, double recordingTime) const;

    // The unit shown in chart `slot` (1..8), or the reason there is none.
    std::optional<int> UnitOfSlot(int slot, std::string* error) const;
    // Adds the unit of chart `slot` to the dismissal list; the same unit may be chosen twice.
    // Refuses, changing nothing, a chart without a unit or a list already as long as the
    // result columns.
    bool SelectUnit(int slot, std::string* error);
    const std::vector<int>& DismissList() const { return dismissList_; }
    // The list without repeats, in the order the units were chosen: what a dismissal names.
    std::vector<int> UnitsToDismiss() const;
    // Back to the state before the first Plot: the results and the codes on the list name
    // units of the recording they were read for, not of the one opened since.
    void Clear() { *this = ResultsBrowser(); }

    // Empties the spike columns of every unit on the dismissal list. The list stays, so a
    // second dismissal processes the same units again; the next Plot empties it.
    void DismissUnits(DataSet& data) const;

private:
    std::optional<Routine> loadedRoutine_;
    std::vector<int> units_;
    ResultMatrix matrix_;
    std::vector<int> dismissList_;
    int pageOffset_ = 0;
};

} // namespace quorvex
