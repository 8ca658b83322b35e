// Lattice knots for the engine's tests: built from direction letters through
// the coordinate reader, and checked for every invariant the moves keep.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "lattice/clk_checks.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_methods.h"
#include "lattice/clk_sites.h"
#include "runtime/random.h"

inline int letter_direction(char c)
{
    for (int d = 0; d < 6; ++d)
        if (direction_letters[d] == c)
            return d;
    return -1;
}

// The points of a walk from start; a walk that returns to its start drops
// that last point (the reader closes every component itself).
inline std::vector<IntVector> walk_points(const std::string& letters, IntVector start = {0, 0, 0})
{
    std::vector<IntVector> points{start};
    for (char c : letters) {
        IntVector p = points.back();
        add_int_vector(p, p, unit_step[letter_direction(c)]);
        points.push_back(p);
    }
    if (points.size() > 1 && equal_int_vector(points.front(), points.back()))
        points.pop_back();
    return points;
}

inline std::string coordinate_text(const std::vector<std::vector<IntVector>>& components)
{
    std::string text;
    for (const auto& points : components) {
        for (const IntVector& p : points)
            text += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
        text += "\n";
    }
    return text;
}

// The knot the reader makes of text; stderr is kept in *err when asked.
inline LatticeKnot* knot_from_text(const std::string& text, bool centre = false, int poolsize = DEFAULT_POOL_SIZE,
                                   std::string* err = nullptr)
{
    FILE* file = tmpfile();
    fputs(text.c_str(), file);
    rewind(file);
    testing::internal::CaptureStderr();
    LatticeKnot* clk = clk_read_coordinates(file, centre, poolsize);
    std::string printed = testing::internal::GetCapturedStderr();
    if (err)
        *err = printed;
    fclose(file);
    return clk;
}

// A knot of one component per walk, the first starting at the origin and
// each further one a few sites up.
inline LatticeKnot* knot_from_walks(const std::vector<std::string>& walks, bool centre = true)
{
    std::vector<std::vector<IntVector>> components;
    int z = 0;
    for (const std::string& w : walks) {
        components.push_back(walk_points(w, IntVector{0, 0, z}));
        z += 6;
    }
    return knot_from_text(coordinate_text(components), centre);
}

inline LatticeKnot* knot_from_walk(const std::string& walk)
{
    return knot_from_walks({walk});
}

// The letters of a component's ring from its first edge.
inline std::string component_letters(const LatticeComponent* comp)
{
    std::string s;
    const LatticeEdge* e = comp->first;
    for (int k = 0; k < comp->nedges; ++k, e = e->next)
        s += e->direction >= 0 && e->direction < 6 ? direction_letters[e->direction] : '?';
    return s;
}

inline LatticeEdge* ring_edge(const LatticeComponent* comp, int k)
{
    LatticeEdge* e = comp->first;
    while (k-- > 0)
        e = e->next;
    return e;
}

// Every invariant of a working knot; obstacles are the sites set besides
// the knot's vertices.
inline void expect_sound_knot(const LatticeKnot* clk, long long obstacles = 0)
{
    ASSERT_TRUE(clk);
    ASSERT_LE(0, clk->nfrozen);
    ASSERT_LE(clk->nfrozen, clk->nedges);
    ASSERT_LE(clk->nedges, clk->poolsize);
    for (int slot = 0; slot < clk->poolsize; ++slot)
        ASSERT_EQ(clk->pool[slot]->locpool, slot);
    int total = 0;
    long long vertices = 0;
    std::set<std::tuple<int, int, int>> seen;
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        bool open = comp->flags & LATTICE_OPEN_CHAIN;
        total += comp->nedges;
        const LatticeEdge* e = comp->first;
        IntVector point = e->start;
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
            ASSERT_LT(e->locpool, clk->nedges) << "edge in use outside the used region";
            ASSERT_EQ(e->component, comp);
            ASSERT_EQ(e->next->prev, e);
            ASSERT_TRUE(equal_int_vector(e->increment, unit_step[e->direction]));
            ASSERT_TRUE(seen.insert({e->start.x, e->start.y, e->start.z}).second) << "walk visits a site twice";
            ASSERT_EQ(clk->sites[site_index(e->start)], 1);
            ++vertices;
            add_int_vector(point, point, e->increment);
            if (!(open && e == comp->last)) {
                ASSERT_TRUE(equal_int_vector(point, e->next->start)) << "ring broken";
            }
        }
        ASSERT_EQ(e, comp->first) << "ring longer than its count";
        if (open) {
            ASSERT_TRUE(seen.insert({point.x, point.y, point.z}).second);
            ASSERT_EQ(clk->sites[site_index(point)], 1);
            ++vertices;
        } else {
            ASSERT_TRUE(equal_int_vector(point, comp->first->start)) << "ring does not close";
        }
    }
    ASSERT_EQ(total, clk->nedges);
    ASSERT_EQ(clk_consistency_code(clk), 0);
    ASSERT_EQ(lattice_count_occupied(clk), vertices + obstacles);
}

// Polygons of 4, 6, ... 14 edges, up to translation.
inline constexpr double polygons_of_length[] = {3, 22, 207, 2412, 31754, 452640};

struct Sampled {
    double mean, error;
};

// The mean length along a run of step, with its error from batch means.
inline Sampled sample_mean_length(LatticeKnot* clk, bool (*step)(LatticeKnot*), int batches, int per_batch)
{
    std::vector<double> means;
    for (int b = 0; b < batches; ++b) {
        double sum = 0;
        for (int a = 0; a < per_batch; ++a) {
            step(clk);
            sum += clk->nedges;
        }
        means.push_back(sum / per_batch);
    }
    double mean = 0;
    for (double m : means)
        mean += m / batches;
    double var = 0;
    for (double m : means)
        var += (m - mean) * (m - mean) / (batches - 1);
    return Sampled{mean, std::sqrt(var / batches)};
}

// The draws the generator made from state `from` to `to` (at most 200).
inline int draws_between(int32_t from, int32_t to)
{
    int32_t saved = rand_state;
    set_rand_state(from);
    int n = 0;
    while (rand_state != to && n < 200) {
        rand_next();
        ++n;
    }
    set_rand_state(saved);
    return n;
}

// The probabilities of z for every component, without the message; the
// engine's own z stays as it was.
inline void use_z_quietly(LatticeKnot* clk, double z)
{
    double saved_z = bfacf_z;
    int saved_quiet = bfacf_quiet;
    bfacf_z = z;
    bfacf_quiet = 1;
    set_probs_from_z(clk, true, true, -1);
    bfacf_quiet = saved_quiet;
    bfacf_z = saved_z;
}

// A test of the engine: what it changes of the program-wide settings (the
// lattice, the edge limits, z, the method, the generator) is put back after
// it, and its knots are freed.
class LatticeTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved_state = rand_state;
        saved_z = bfacf_z;
        saved_method = bfacf_method;
        set_default_nedge_limits(0, 2000000000);
    }
    void TearDown() override
    {
        clk_free_knot(clk);
        clk = nullptr;
        clk_free();
        bfacf_z = saved_z;
        bfacf_method = saved_method;
        bfacf_running = 0;
        bfacf_quiet = 0;
        select_method(false);
        set_lattice_size(256, 256, 256);
        set_default_nedge_limits(0, 2000000000);
        set_rand_state(saved_state);
    }
    LatticeKnot* clk = nullptr;

private:
    int32_t saved_state = 1;
    double saved_z = 0;
    int saved_method = 1;
};
