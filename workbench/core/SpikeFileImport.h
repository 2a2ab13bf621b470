#pragma once

// Everything a caller of the spike file readers needs, in one include.
#include "ChannelMap.h"
#include "ImportOutcome.h"
#include "ImportText.h"
#include "MulticolumnFileReader.h"
#include "NwbFile.h"
#include "PairsFileReader.h"
#include "SorterFolder.h"
#include "SpikeFileReader.h"
#include "SpikesCsv.h"
