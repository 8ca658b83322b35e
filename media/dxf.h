// DXF and point-list exports written quad by quad: the tube's path, closed
// polylines and 3DFACE entities, and the DXF file heads they share.
#pragma once
#include "render/export_callbacks.h"

struct RecordText;
struct Vector;

// Opens name for writing as export_file, starts it with the resource file
// head (when there is one; a missing head is reported and the file goes on)
// and gives it the permission bits 644. False when it cannot be opened.
bool open_dxf_with_head(const char* name, const char* head);

// Appends one VERTEX entity on layer 0 with its flags (group code 70).
void put_dxf_vertex(RecordText& record, const Vector& p, int flags);

// One DXF record pair list of the tail every mesh and path file ends with.
constexpr const char* DXF_SEQEND_TAIL = "SEQEND\n  8\n0\n  0\nENDSEC\n  0\nEOF\n";

// pfdxf [NAME [broken]] as a service: 3DFACEs of every quad to NAME + ".dxf".
void export_dxf_faces(const char* name, bool broken_asked);
// pgdxf [NAME [broken]] as a service: closed polylines of every quad.
void export_dxf_polylines(const char* name, bool broken_asked);
// qvpath / pdxf as a service: the corner of side start of every skip-th ring.
void export_tube_path(const char* name, bool dxf, int start, int skip);
