#pragma once

// Everything a caller of the spike file readers needs, in one include.
#include "ImportOutcome.h"
#include "ImportText.h"
#include "MulticolumnFileReader.h"
#include "PairsFileReader.h"
#include "SpikeFileReader.h"
