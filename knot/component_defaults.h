// The record a fresh component starts from, for readers that build a
// component themselves.
#pragma once

struct Component;

// No beads, black, the default tube radius and resolution.
void set_component_defaults(Component& c);
