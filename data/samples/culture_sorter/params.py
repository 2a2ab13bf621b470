# Spike times only: there is no raw data file.
sample_rate = 10000.0
