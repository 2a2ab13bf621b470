// Spike sorter output folders: times in samples, clusters chosen by label, channels from
// cluster_info.tsv, arrays of the types and byte orders sorters save, and folders a sorter
// left damaged.
#include "ScratchDirectory.h"
#include "SpikeFileImport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvex {
namespace {

using testing::ScratchDirectory;

// An .npy file of one dimension, built byte by byte (version 1.0 header).
template <typename T>
std::string Npy(const char* descr, const std::vector<T>& values, bool bigEndian = false) {
    // The header is a Python dict literal giving the dtype, C order and a one-element shape tuple,
    // as the .npy format requires.
    std::string header = "{'descr': '" + std::string(descr) +
                         "', 'fortran_order': False, 'shape': (" + std::to_string(values.size()) +
                         ",), }";
    // Pads with blanks until the 10-byte preamble, the header and its closing newline fill a
    // multiple of 64 bytes; a 100-character dict gives 10 + 100 + 1 = 111, so it grows to 117
    // characters and the total is 128.
    while ((10 + header.size() + 1) % 64 != 0)
        header += ' ';
    header += '\n';
    // Six magic bytes, then major version 1 and minor version 0.
    std::string out = std::string("\x93NUMPY\x01", 7) + '\0';
    // Header length as two little-endian bytes, low byte first; version 1.0 allows up to 65535.
    out += static_cast<char>(header.size() & 0xFF);
    out += static_cast<char>(header.size() >> 8);
    out += header;
    for (T v : values) {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        // Bytes are reversed only when the requested order differs from the host's, so big-endian
        // arrays come out the same on any machine.
        const bool swap = bigEndian != (std::endian::native == std::endian::big);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out += static_cast<char>(raw[swap ? sizeof(T) - 1 - i : i]);
    }
    return out;
}

// Clusters 0 to 4 at 30 kHz: 0 good on channel 3, 1 mua on 3, 2 noise on 5, 3 good on 0,
// 4 unlabelled on 7.
class SorterFolderRead : public ::testing::Test {
protected:
    SorterFolderRead() : folder((dir.path() / "ks").string()) { WriteFolder(); }
    void WriteFolder() {
        // Removing the folder first lets a test call WriteFolder again to undo the damage a
        // previous case did.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        Put("params.py", "dat_path = 'rec.dat'\nn_channels_dat = 64\n"
                         "sample_rate = 30000.  # Hz\nhp_filtered = False\n");
        // Sample numbers at 30000 Hz: 300 is 0.01 s and 3000 is 0.1 s.
        Put("spike_times.npy", Npy<std::uint64_t>("<u8", {300, 600, 900, 1200, 1500, 1800, 3000}));
        // The cluster of each spike, by position: cluster 0 fires at samples 300 and 1800, cluster
        // 2 at 900 and 3000, and the other clusters once each.
        Put("spike_clusters.npy", Npy<std::int32_t>("<i4", {0, 1, 2, 3, 4, 0, 2}));
        // Cluster 4 has no row here, so it counts as unlabelled.
        Put("cluster_group.tsv", "cluster_id\tgroup\n0\tgood\n1\tmua\n2\tnoise\n3\tgood\n");
        Put("cluster_info.tsv", "cluster_id\tamp\tch\tdepth\tgroup\n0\t50\t3\t20\tgood\n"
                                "1\t40\t3\t20\tmua\n2\t10\t5\t40\tnoise\n3\t60\t0\t0\tgood\n"
                                "4\t30\t7\t60\t\n");
    }
    void Put(const std::string& name, const std::string& bytes) {
        dir.Write("ks/" + name, bytes);
    }
    std::string File(const std::string& name) const { return folder + "/" + name; }
    ImportOutcome Read(const ImportOptions& options = {}) {
        return ReadSpikeFile(SpikeFileLayout::SorterFolder, folder, options);
    }
    // Declared before folder, so it is constructed first and the constructor can build folder from
    // its path.
    ScratchDirectory dir;
    std::string folder;
};

// Unit codes from 1 to kMaxUnits that got at least one spike, in ascending order.
std::vector<int> CodesWithSpikes(const DataSet& d) {
    std::vector<int> codes;
    for (int u = 1; u <= kMaxUnits; ++u)
        if (!d.SpikeTimes[u].empty()) codes.push_back(u);
    return codes;
}

TEST_F(SorterFolderRead, ClustersBecomeUnitsOnTheirChannelsChosenByLabel) {
    struct Case {
        ClusterChoice choice;
        std::vector<int> codes;
        const char* note;
    };
    // Channel 3: clusters 0 and 1 (codes 15, 16); channel 0: cluster 3 (code 1, electrode 0
    // holding no sub-unit 0); channel 5: 2 (25); channel 7: 4 (35).
    const std::vector<Case> cases = {
        {ClusterChoice::LeaveOutNoise, {1, 15, 16, 35},
         "Left out 1 cluster labelled noise in cluster_group.tsv, with 2 spikes: 2"},
        {ClusterChoice::KeepNoise, {1, 15, 16, 25, 35}, nullptr},
        {ClusterChoice::OnlyGood, {1, 15},
         "Left out 3 clusters not labelled good in cluster_group.tsv, with 4 spikes: 1, 2, 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.choice));
        ImportOptions options;
        options.clusters = c.choice;
        const ImportOutcome outcome = Read(options);
        ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
        const DataSet& d = outcome.data;
        EXPECT_FALSE(d.MulticolumnMode);
        // Five codes per channel, counted by cluster within the channel: channel 3 gives 15 and
        // 16, channel 5 gives 25, channel 7 gives 35, and channel 0 starts at 1.
        EXPECT_EQ(CodesWithSpikes(d), c.codes);
        EXPECT_EQ(d.SpikeTimes[15], (std::vector<double>{0.01, 0.06}));
        EXPECT_EQ(d.SpikeTimes[1], std::vector<double>{0.04});
        EXPECT_TRUE(d.StimTable.empty());
        // Each note gives the number of clusters, their spikes and their ids. Noise is cluster 2
        // with its spikes at 900 and 3000; OnlyGood drops clusters 1, 2 and 4, with 1 + 2 + 1 = 4
        // spikes.
        if (c.note)
            EXPECT_EQ(outcome.notes, std::vector<std::string>{c.note});
        else
            EXPECT_TRUE(outcome.notes.empty());
    }
    ImportOptions fromZero;
    fromZero.electrodesFromZero = true;
    const ImportOutcome moved = Read(fromZero);
    ASSERT_TRUE(moved.ok());
    // Counting electrodes from zero moves every channel up one: channel 0 gives 5, channel 3 gives
    // 20 and 21, and channel 7 gives 40. Noise is left out by default, so no 30 appears.
    EXPECT_EQ(CodesWithSpikes(moved.data), (std::vector<int>{5, 20, 21, 40}));
}

TEST_F(SorterFolderRead, EveryTypeAndByteOrderGivesTheSameRecording) {
    // Read from the fixture's little-endian uint64 and int32 arrays; every other encoding must
    // yield these same times, unit by unit.
    const ImportOutcome reference = Read();
    ASSERT_TRUE(reference.ok());
    struct Case {
        const char* name;
        std::string times;
        std::string clusters;
    };
    const std::vector<Case> cases = {
        {"big-endian int64 and uint16",
         Npy<std::int64_t>(">i8", {300, 600, 900, 1200, 1500, 1800, 3000}, true),
         Npy<std::uint16_t>(">u2", {0, 1, 2, 3, 4, 0, 2}, true)},
        {"uint32 and int64", Npy<std::uint32_t>("<u4", {300, 600, 900, 1200, 1500, 1800, 3000}),
         Npy<std::int64_t>("<i8", {0, 1, 2, 3, 4, 0, 2})},
        {"float samples and bytes",
         Npy<double>("<f8", {300, 600, 900, 1200, 1500, 1800, 3000}),
         Npy<std::uint8_t>("|u1", {0, 1, 2, 3, 4, 0, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("spike_times.npy", c.times);
        Put("spike_clusters.npy", c.clusters);
        const ImportOutcome outcome = Read();
        ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
        for (int u = 1; u <= kMaxUnits; ++u)
            EXPECT_EQ(outcome.data.SpikeTimes[u], reference.data.SpikeTimes[u]) << u;
    }
}

// Without channels a cluster is a column, in id order; one that cluster_info.tsv lists without
// spikes keeps its column. Without curation the sorter's own labels count.
TEST_F(SorterFolderRead, WithoutChannelsClustersAreColumnsAndSorterLabelsStandIn) {
    // With cluster_group.tsv gone, the labels come from cluster_KSLabel.tsv, as the expected note
    // shows.
    std::filesystem::remove(File("cluster_group.tsv"));
    Put("cluster_KSLabel.tsv", "cluster_id\tKSLabel\n0\tgood\n1\tgood\n2\tmua\n3\tnoise\n");
    // The id column is named id and there is no ch column, so clusters become columns; cluster 9
    // has no spikes but still gets one.
    Put("cluster_info.tsv", "id\tgroup\n0\tgood\n1\tgood\n2\tmua\n3\tnoise\n4\t\n9\tgood\n");
    const ImportOutcome outcome = Read();
    ASSERT_TRUE(outcome.ok()) << outcome.error->describe();
    const DataSet& d = outcome.data;
    EXPECT_TRUE(d.MulticolumnMode);
    EXPECT_EQ(d.SpikeTimes[1], (std::vector<double>{0.01, 0.06})); // cluster 0
    EXPECT_EQ(d.SpikeTimes[3], (std::vector<double>{0.03, 0.1}));  // cluster 2
    EXPECT_EQ(d.SpikeTimes[4], std::vector<double>{0.05});         // cluster 4
    EXPECT_TRUE(d.SpikeTimes[5].empty());                          // cluster 9
    // Columns 1 to 5 hold clusters 0, 1, 2, 4 and 9; noise cluster 3 takes no column.
    EXPECT_EQ(d.UnitCount, 5);
    EXPECT_EQ(outcome.notes,
              std::vector<std::string>{"Left out 1 cluster labelled noise in "
                                       "cluster_KSLabel.tsv, with 1 spike: 3"});

    std::filesystem::remove(File("cluster_info.tsv"));
    const ImportOutcome bare = Read();
    ASSERT_TRUE(bare.ok());
    // Without cluster_info.tsv only clusters with spikes remain, and noise cluster 3 is still left
    // out, which leaves 0, 1, 2 and 4.
    EXPECT_EQ(bare.data.UnitCount, 4);
}

TEST_F(SorterFolderRead, DamagedFoldersAreRefusedNamingTheFile) {
    struct Case {
        const char* name;
        const char* file; // the file put, and the one the error names
        std::string bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"truncated spike times", "spike_times.npy",
         [] {
             const std::string whole =
                 Npy<std::uint64_t>("<u8", {300, 600, 900, 1200, 1500, 1800, 3000});
             // Cuts six bytes off the data, leaving 50 of the 56 that the header announces.
             return whole.substr(0, whole.size() - 6);
         }(),
         "truncated: the header gives 7 values of 8 bytes (56 bytes of data), the file holds 50"},
        {"clusters of strings", "spike_clusters.npy",
         Npy<char>("|S1", {'a', 'b', 'c', 'd', 'e', 'f', 'g'}), "holds strings ('|S1')"},
        {"clusters as floats", "spike_clusters.npy",
         Npy<double>("<f8", {0, 1, 2, 3, 4, 0, 2}), "not cluster ids"},
        {"fewer clusters than spikes", "spike_clusters.npy",
         Npy<std::int32_t>("<i4", {0, 1, 2}), "holds 3 clusters for the 7 spikes"},
        {"a negative cluster", "spike_clusters.npy",
         Npy<std::int32_t>("<i4", {0, 1, -2, 3, 4, 0, 2}), "value 2 (-2) is no cluster id"},
        {"a negative sample", "spike_times.npy",
         Npy<std::int64_t>("<i8", {300, 600, -900, 1200, 1500, 1800, 3000}),
         "value 2 is no sample number"},
        {"no sampling rate", "params.py", "dat_path = 'rec.dat'\n", "no sample_rate"},
        {"a sampling rate of 0", "params.py", "sample_rate = 0\n", "above 0"},
        {"a label file without ids", "cluster_group.tsv", "id\tgroup\n0\tgood\n",
         "The header names no cluster_id column"},
        {"a channel that is no number", "cluster_info.tsv", "cluster_id\tch\n0\tA3\n",
         "the channel 'A3' is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the intact folder, so only one file is damaged at a time.
        WriteFolder();
        Put(c.file, c.bytes);
        const ImportOutcome outcome = Read();
        ASSERT_FALSE(outcome.ok());
        // The error must name the damaged file itself, not the folder.
        EXPECT_EQ(outcome.error->file, File(c.file));
        EXPECT_NE(outcome.error->describe().find(c.says), std::string::npos)
            << outcome.error->describe();
    }

    WriteFolder();
    std::filesystem::remove(File("spike_clusters.npy"));
    EXPECT_EQ(Read().error->describe(), File("spike_clusters.npy") + ": File not found");
    WriteFolder();
    std::filesystem::remove(File("cluster_group.tsv"));
    // OnlyGood needs labels; with neither label file present, the error names the folder.
    ImportOptions onlyGood;
    onlyGood.clusters = ClusterChoice::OnlyGood;
    EXPECT_EQ(Read(onlyGood).error->describe(),
              folder + ": only good clusters were asked for, and the folder labels none (no "
                       "cluster_group.tsv or cluster_KSLabel.tsv)");
    // Goes through ReadSorterFolder directly, which reports a missing folder as such.
    EXPECT_EQ(ReadSorterFolder(folder + "/none", {}).error->describe(),
              folder + "/none: Folder not found");
}

// A data set written as a sorter folder and read back: the same units with the same spikes,
// as long as the times lie on the sample grid.
TEST(SorterFolderWrite, TheCultureRecordingReadsBackTheSame) {
    const ImportOutcome culture =
        ReadPairsFile(QUORVEX_SOURCE_DIR "/data/samples/culture_pairs.txt", {});
    ASSERT_TRUE(culture.ok());
    ScratchDirectory dir;
    const std::string folder = dir.File("sorted");
    std::string error;
    // Written at 10000 Hz; the equality check below relies on the culture recording's times lying
    // on that sample grid.
    ASSERT_TRUE(WriteSorterFolder(folder, culture.data, 10000.0, &error)) << error;
    const ImportOutcome back = ReadSorterFolder(folder, {});
    ASSERT_TRUE(back.ok()) << back.error->describe();
    // An empty notes list means no cluster was left out on the way back.
    EXPECT_TRUE(back.notes.empty());
    for (int u = 1; u <= kMaxUnits; ++u)
        EXPECT_EQ(back.data.SpikeTimes[u], culture.data.SpikeTimes[u]) << u;
    EXPECT_EQ(back.data.UnitCount, culture.data.UnitCount);
    // The read must find channels and must not fall back to column mode.
    EXPECT_FALSE(back.data.MulticolumnMode);
}

} // namespace
} // namespace quorvex
