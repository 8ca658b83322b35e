// A callback set that records every primitive.
#include "surface_recorder.h"

// Keeps the surface calls made since the last clear_recorded in the order they came, and counts
// them or rebuilds quads from them. The record sits at file scope because the callbacks are
// captureless lambdas and have no other way to share it.
static std::vector<RecordedPrimitive> record;

std::vector<RecordedPrimitive>& recorded_primitives()
{
    return record;
}

// Kinds without a vector are stored with a zero one.
static void put(Primitive kind, const Vector& v = Vector{0, 0, 0})
{
    record.push_back({kind, v});
}

SurfaceCallbacks recording_callbacks()
{
    return SurfaceCallbacks{
        .emit_normal = [](const Vector& n) { put(Primitive::normal, n); },
        .emit_vertex = [](const Vector& v) { put(Primitive::vertex, v); },
        .begin_polygon = [] { put(Primitive::begin_polygon); },
        .end_polygon = [] { put(Primitive::end_polygon); },
        .begin_quad = [] { put(Primitive::begin_quad); },
        .end_quad = [] { put(Primitive::end_quad); },
        .begin_line_strip = [] { put(Primitive::begin_line_strip); },
        .end_line_strip = [] { put(Primitive::end_line_strip); },
        .begin_line_loop = [] { put(Primitive::begin_line_loop); },
        .end_line_loop = [] { put(Primitive::end_line_loop); },
    };
}

std::vector<RecordedQuad> recorded_quads(bool* well_formed)
{
    std::vector<RecordedQuad> quads;
    bool ok = true;
    for (size_t i = 0; i < record.size(); ++i) {
        if (record[i].kind != Primitive::begin_quad)
            continue;
        RecordedQuad quad{};
        int pairs = 0;
        size_t k = i + 1;
        for (; k < record.size() && record[k].kind != Primitive::end_quad; ++k) {
            // A normal waits at the current index until a vertex completes the pair and moves on.
            // A fifth pair or a foreign call inside the run clears ok.
            if (record[k].kind == Primitive::normal && pairs < 4)
                quad.normal[pairs] = record[k].v;
            else if (record[k].kind == Primitive::vertex && pairs < 4)
                quad.corner[pairs++] = record[k].v;
            else
                ok = false;
        }
        // Reaching the end of the record means that end_quad never came.
        if (pairs != 4 || k == record.size())
            ok = false;
        // A malformed quad is returned too, so the caller must look at well_formed.
        quads.push_back(quad);
        i = k;
    }
    if (well_formed)
        *well_formed = ok;
    return quads;
}

int count_recorded(Primitive kind)
{
    int n = 0;
    for (const RecordedPrimitive& p : record)
        n += p.kind == kind;
    return n;
}

void clear_recorded()
{
    record.clear();
}
