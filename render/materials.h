// The twelve materials of the view, each kept as a record and as a display
// list, and the setters that change their colours.
#pragma once

constexpr int MATERIAL_COUNT = 12;

struct Material {
    float specular[3];
    float diffuse[3];
    float ambient[3];
    float shininess;
    float emission[3];
    float alpha;
};

// The material a name stands for, by its first character ("smoothtubes" 0,
// "bead" 1, "knot" and "cyl" 7, ...); -1 when the character names none.
int material_number(const char* name);
const Material& material_record(int number);

// With graphics: makes the twelve lists once and builds them all.
void init_materials();
// With graphics, calls the material's list; without graphics nothing.
void use_material(int number);

// The matrgb setter. count is that of the command's argument words (name
// and values): 2, 3 or 4 set the diffuse colour, with the ambient following
// at a fifth of it; 5 sets the component its letter names (a ambient,
// d diffuse, e emission, s specular; 0 means diffuse). Values are kept
// within 0..1; the list is rebuilt and called, and the view marked dirty.
void set_material_colour(const char* name, char component, int count, double x, double y,
                         double z);
void set_material_rgb(const char* name, int count, double red, double green, double blue);
// Hue, saturation and value through the hue mapping: count 2 gives only the
// hue (saturation and value 1), count 3 hue and saturation (value 1), counts
// 4 and 5 all three; other counts are refused.
void set_material_hsv(const char* name, int count, double hue, double saturation, double value);
void set_material_hsv_component(const char* name, char component, int count, double hue,
                                double saturation, double value);

// The knot's part materials: without anaglyph stereo cylinders and smooth
// tubes blue, beads orange; with it the grey levels of each eye.
void set_part_materials();
// Stores a material's alpha (0..1) and rebuilds its list without calling
// it; false after the complaint for an unknown name or a value outside 0..1.
bool set_material_alpha(const char* name, double alpha);
// The material's colours and shininess given to GL at once, for the faces
// the material lists are built for.
void apply_material_values(const Material& m);
