#!/usr/bin/env python3
"""Writes the coach's baselines file from simulated sessions of synthetic shooters.

The program ships no real baselines: this simulates qualification matches (60 shots in 6 series)
of synthetic shooters for each key (AP_M, AP_W, AR_M, AR_W) and writes the figures the coach
looks up, in the format a real file would have, marked "sample": true. The random source is
seeded and the keys are written in a fixed order, so every run writes the same bytes.

    scripts/make_coaching_baselines.py [--out DIR]   (default: assets/coaching beside this script)

Standard library only (Debian's python3).
"""

import argparse
import json
import math
import os
import random

VERSION = "1.2.1"
FILE_NAME = "veyra_baselines_v1.2.1.min.json"
SEED = 20250314
SESSIONS_PER_KEY = 240
SHOTS_PER_SERIES = 10
SERIES = 6

# Per event family: ten-ring radius plus pellet radius and ring width (mm), whether the score
# band table uses decimal totals, the spread of shooters (per-axis sigma, mm) and the shot rhythm.
FAMILIES = {
    "AP": {"ten": 8.0, "ring": 8.0, "decimal": False, "sigma": (4.2, 13.0), "interval": (38.0, 95.0)},
    "AR": {"ten": 2.5, "ring": 2.5, "decimal": True, "sigma": (0.5, 2.3), "interval": (30.0, 80.0)},
}
KEYS = [("AP_M", "AP", 1.0), ("AP_W", "AP", 1.04), ("AR_M", "AR", 1.0), ("AR_W", "AR", 0.98)]

AP_BANDS = [("above_585", 585, 10**9), ("580_585", 580, 585), ("575_580", 575, 580), ("570_575", 570, 575),
            ("560_570", 560, 570), ("550_560", 550, 560), ("540_550", 540, 550), ("below_540", -10**9, 540)]
AR_BANDS = [("above_630", 630, 10**9), ("628_630", 628, 630), ("625_628", 625, 628), ("620_625", 620, 625),
            ("610_620", 610, 620), ("600_610", 600, 610), ("below_600", -10**9, 600)]

TIERS = {
    "AP": [("elite", 583, "Elite: finals contention at world championships"),
           ("world_class", 578, "World class: regular international finalist"),
           ("international", 572, "International: competitive at international level"),
           ("national", 565, "National: national championship level"),
           ("competitive", 552, "Competitive: solid club and regional level"),
           ("developing", 530, "Developing: building a consistent technique")],
    "AR": [("elite", 632.0, "Elite: finals contention at world championships"),
           ("world_class", 629.5, "World class: regular international finalist"),
           ("international", 626.0, "International: competitive at international level"),
           ("national", 620.0, "National: national championship level"),
           ("competitive", 610.0, "Competitive: solid club and regional level"),
           ("developing", 595.0, "Developing: building a consistent technique")],
}


def gauss(rng):
    """Standard normal by Box-Muller from rng.random() alone, stable across Python versions."""
    u1 = rng.random() or 1e-12
    u2 = rng.random()
    return math.sqrt(-2.0 * math.log(u1)) * math.cos(2.0 * math.pi * u2)


def decimal_score(distance, fam):
    if distance <= fam["ten"]:
        value = 10.9 - 0.9 * distance / fam["ten"]
    else:
        value = 10.0 - (distance - fam["ten"]) / fam["ring"]
    tenths = math.floor(value * 10.0 + 1e-9)
    return 0.0 if tenths < 10 else tenths / 10.0


def clock_hour(x, y):
    """12 up, 3 right; y grows downward as the program stores it."""
    angle = math.degrees(math.atan2(x, -y)) % 360.0
    hour = int(math.floor((angle + 15.0) / 30.0)) % 12
    return 12 if hour == 0 else hour


def group_size(points):
    """Extreme spread: the largest centre-to-centre distance of the group."""
    best = 0.0
    for i in range(len(points)):
        xi, yi = points[i]
        for j in range(i + 1, len(points)):
            d = math.hypot(xi - points[j][0], yi - points[j][1])
            if d > best:
                best = d
    return best


def simulate_session(rng, fam, sigma, bias, interval):
    points, decimals, wholes, gaps = [], [], [], []
    for s in range(SERIES):
        # A little fatigue: the hold widens over the match.
        spread = sigma * (1.0 + 0.012 * s)
        for _ in range(SHOTS_PER_SERIES):
            x = bias[0] + spread * gauss(rng)
            y = bias[1] + spread * gauss(rng)
            d = decimal_score(math.hypot(x, y), fam)
            points.append((x, y))
            decimals.append(d)
            wholes.append(int(d))
            gaps.append(max(8.0, interval * (1.0 + 0.25 * gauss(rng))))
    return points, decimals, wholes, gaps[1:]


def percentile(sorted_values, p):
    k = (len(sorted_values) - 1) * p / 100.0
    lo = math.floor(k)
    hi = min(lo + 1, len(sorted_values) - 1)
    return sorted_values[lo] + (sorted_values[hi] - sorted_values[lo]) * (k - lo)


def percentiles(values, lo, hi, digits, ascending_step):
    ordered = sorted(values)
    out, previous = {}, None
    for p in (10, 25, 50, 75, 90, 95):
        v = round(min(hi, max(lo, percentile(ordered, p))), digits)
        if previous is not None and v <= previous:
            v = round(previous + ascending_step, digits)
        out["p" + str(p)] = v
        previous = v
    return out


def simulate_key(rng, family, skill):
    fam = FAMILIES[family]
    sessions = []
    bands = AP_BANDS if family == "AP" else AR_BANDS

    def run(sigma):
        bias = (gauss(rng) * sigma * 0.25 - 0.1 * sigma, gauss(rng) * sigma * 0.25 + 0.1 * sigma)
        interval = fam["interval"][0] + rng.random() * (fam["interval"][1] - fam["interval"][0])
        return simulate_session(rng, fam, sigma, bias, interval)

    def band_total(session):
        return sum(session[1]) if fam["decimal"] else sum(session[2])

    lo, hi = fam["sigma"]
    for _ in range(SESSIONS_PER_KEY):
        sigma = (lo + (hi - lo) * rng.random() ** 1.6) * skill
        sessions.append(run(sigma))
    # Every score band gets at least one session: shooters of the skill that lands there.
    for name, low, high in bands:
        tries = 0
        while not any(low <= band_total(s) < high for s in sessions) and tries < 4000:
            tries += 1
            sigma = (lo + (hi - lo) * rng.random()) * skill
            candidate = run(sigma)
            if low <= band_total(candidate) < high:
                sessions.append(candidate)
    return fam, sessions, bands


def stage_for(rng, family, skill):
    fam, sessions, bands = simulate_key(rng, family, skill)
    totals = [round(sum(s[1]), 1) if fam["decimal"] else float(sum(s[2])) for s in sessions]
    groups = [group_size(s[0]) for s in sessions]
    score_lo, score_hi = (500.0, 600.0) if family == "AP" else (580.0, 654.0)
    group_lo, group_hi = (20.0, 120.0) if family == "AP" else (3.0, 40.0)

    band_stats = {}
    for name, low, high in bands:
        sizes = sorted(groups[i] for i, t in enumerate(totals) if low <= t < high)
        band_stats[name] = {
            "avg_group_size": round(sum(sizes) / len(sizes), 2),
            "median_group_size": round(percentile(sizes, 50), 2),
            "count": len(sizes),
        }

    all_gaps = sorted(g for s in sessions for g in s[3])
    rhythm = {"p25": round(percentile(all_gaps, 25), 1), "p50": round(percentile(all_gaps, 50), 1),
              "p75": round(percentile(all_gaps, 75), 1)}

    after = {"10": [], "9": [], "below": []}
    for s in sessions:
        wholes = s[2]
        for a, b in zip(wholes, wholes[1:]):
            after["10" if a >= 10 else "9" if a == 9 else "below"].append(b)
    momentum = {"integer_scoring": {
        "avg_after_10": round(sum(after["10"]) / max(1, len(after["10"])), 3),
        "avg_after_9": round(sum(after["9"]) / max(1, len(after["9"])), 3),
        "avg_after_below_9": round(sum(after["below"]) / max(1, len(after["below"])), 3),
    }}

    fatigue = {}
    for k in range(SERIES):
        chunk = [sum((s[1] if fam["decimal"] else s[2])[k * SHOTS_PER_SERIES:(k + 1) * SHOTS_PER_SERIES])
                 for s in sessions]
        fatigue["series_" + str(k + 1)] = {"mean": round(sum(chunk) / len(chunk), 2)}

    hours = [0] * 12
    shots = 0
    for s in sessions:
        for x, y in s[0]:
            hours[clock_hour(x, y) - 1] += 1
            shots += 1
    clock = {str(h + 1): round(100.0 * hours[h] / shots, 2) for h in range(12)}

    stage = {
        # Pistol qualification is scored in whole rings, so its percentiles are whole too.
        "total_score": percentiles(totals, score_lo, score_hi, 1 if fam["decimal"] else 0,
                                   0.1 if fam["decimal"] else 1.0),
        "group_size_mm": percentiles(groups, group_lo, group_hi, 2, 0.01),
        "score_to_group_size": band_stats,
        "shot_interval_seconds": rhythm,
        "shot_sequence_momentum": momentum,
        "series_fatigue": fatigue,
        "clock_position_pct": clock,
    }
    return stage, len(sessions), shots


def build():
    rng = random.Random(SEED)
    events, total_sessions, total_shots = {}, 0, 0
    for key, family, skill in KEYS:
        stage, n_sessions, n_shots = stage_for(rng, family, skill)
        events[key] = {"qualification": stage}
        total_sessions += n_sessions
        total_shots += n_shots
    tiers = {}
    for family in ("AP", "AR"):
        tiers[family] = {"qualification": {
            key: {"min_score": minimum, "description": text} for key, minimum, text in TIERS[family]}}
    return {
        "version": VERSION,
        "sample": True,
        "note": "Synthetic sample data from simulated sessions (scripts/make_coaching_baselines.py); "
                "not measured from real shooters. Replace with a real file of the same format.",
        "total_shots_analyzed": total_shots,
        "total_sessions_analyzed": total_sessions,
        "events": events,
        "performance_tiers": tiers,
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "coaching"),
                        help="folder to write " + FILE_NAME + " into")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    text = json.dumps(build(), separators=(",", ":"), ensure_ascii=True, allow_nan=False)
    path = os.path.join(args.out, FILE_NAME)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print(path)


if __name__ == "__main__":
    main()
