#pragma once

namespace quorvex::unitclust {

class MilestoneTimer;

// One classification run over the exchange directory: settings, spikes and stimuli in; the
// low-count filter, one PSTH per unit, batch k-means; psthm.data, param.data and
// Classes/psthist.txt out; histogram pages and the class map drawn; the completion mark last.
// Any failure is thrown and leaves the completion mark unwritten.
void RunUnitclust(const MilestoneTimer& timer);

} // namespace quorvex::unitclust
