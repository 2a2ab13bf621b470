#pragma once

#include "ImportOutcome.h"

#include <string>

namespace quorvex {

// The output folder most spike sorters and the curation tools after them share:
//
//   params.py            Python assignments; sample_rate = ... (Hz) is the one read
//   spike_times.npy      each spike's time in samples (any whole-number or float type)
//   spike_clusters.npy   each spike's cluster, in the same order
//   cluster_group.tsv    cluster_id<TAB>group (good, mua, noise), the curation's labels;
//   cluster_KSLabel.tsv  or cluster_id<TAB>KSLabel, the sorter's own when there is no curation
//   cluster_info.tsv     a table with cluster_id (or id) and ch, the cluster's channel
//
// Spike times are samples / sample_rate. Clusters are chosen by label (options.clusters);
// the ones left out are named in a note. With a ch column each cluster is a unit on electrode
// ch, numbered by electrode as PlaceUnits does; without one, one column per cluster. Clusters
// are taken in ascending id, and a cluster cluster_info.tsv lists without spikes still takes
// its place. The folder has no stimulus.
ImportOutcome ReadSorterFolder(const std::string& dir, const ImportOptions& options);

// Writes a data set as such a folder, creating it: spike times in samples at sampleRate
// (rounded; times on that grid read back exactly), every unit a cluster whose id is its code,
// all labelled good. cluster_info.tsv gives a pairs data set's clusters their electrode as ch
// and lists the sub-units an electrode lacks below its last one as clusters without spikes,
// so that every unit reads back with its own code; a multicolumn data set's lists every
// column, without ch. Each file is replaced whole; false with the reason in *error.
bool WriteSorterFolder(const std::string& dir, const DataSet& data, double sampleRate,
                       std::string* error);

} // namespace quorvex
