#!/usr/bin/python3
"""The PSTH classification written with numpy and scikit-learn, for comparison with
unitclust: reads the exchange files, builds one PSTH per unit by binary search, runs one
k-means start and writes psthm.data and param.data. No figures.

    QUORVEX_EXCHANGE_DIR=DIR python3 bench/unitclust_reference.py
"""
import os
import time

import numpy as np
from sklearn.cluster import KMeans

t0 = time.perf_counter()
exchange = os.environ["QUORVEX_EXCHANGE_DIR"]
param = np.loadtxt(os.path.join(exchange, "param.tvn"), max_rows=11)
grafx, grafy, elecx, elecy, clases, spikad, bin_, ton, toff, lag_max, cols = param
values = np.fromstring(open(os.path.join(exchange, "spikes.tvn")).read(), sep=" ")
col = int(values[0])
pos, codes, trains = 1, [], []
for _ in range(col):
    code, num = int(values[pos]), int(values[pos + 1])
    trains.append(np.sort(values[pos + 2 : pos + 2 + num]))
    codes.append(code)
    pos += 2 + num
keep = [i for i, t in enumerate(trains) if len(t) >= spikad]
stim = np.fromstring(open(os.path.join(exchange, "stim.tvn")).read(), sep=" ")
st1 = stim[::4]
t_read = time.perf_counter()

ventana = toff - ton
centres = np.arange(0, ventana + bin_ / 2, bin_)
edges = np.concatenate(([-np.inf], (centres[:-1] + centres[1:]) / 2, [np.inf]))
pst = np.empty((len(centres), len(keep)))
for k, i in enumerate(keep):
    x = trains[i]
    lo = np.searchsorted(x, st1 + ton, side="right")
    hi = np.searchsorted(x, st1 + toff, side="left")
    rel = np.concatenate([x[a:b] - s - ton for a, b, s in zip(lo, hi, st1)])
    counts, _ = np.histogram(rel, edges)
    n = x.max() / ventana
    pst[:, k] = counts / (bin_ * n)
t_psth = time.perf_counter()

clusters = KMeans(n_clusters=int(clases), n_init=1, init="random", algorithm="lloyd").fit_predict(pst.T)
t_kmeans = time.perf_counter()

np.savetxt(os.path.join(exchange, "psthm.data"), pst, fmt="%7.4f")
with open(os.path.join(exchange, "param.data"), "w") as f:
    f.write("%d %d\n" % (pst.shape[0] + 1, pst.shape[1]))
    f.writelines("%d\n" % codes[i] for i in keep)
t_end = time.perf_counter()
print("read %.1f ms, psth %.1f ms, kmeans %.1f ms, files %.1f ms, total %.1f ms" % (
    1e3 * (t_read - t0), 1e3 * (t_psth - t_read), 1e3 * (t_kmeans - t_psth),
    1e3 * (t_end - t_kmeans), 1e3 * (t_end - t0)))
