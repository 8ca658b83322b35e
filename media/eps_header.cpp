// The comment header of the program's EPS files: the title, who made it,
// when, and the bounding box.
#include "media/eps_header.h"

#include "runtime/program.h"
#include "runtime/strings.h"

// The maker behind MAKER_WEB_SITE; no mail address is published.
static const char* const maker_name = "Calderwyne";

void write_eps_header(FILE* file, const char* title, int llx, int lly, int urx, int ury)
{
    char date[64];
    utc_date_text(date, sizeof date);
    fprintf(file, "%%!PS-Adobe-2.0 EPSF-2.0\n");
    fprintf(file, "%%%%Title: %s\n", title ? title : "");
    fprintf(file, "%%%%Creator: %s\n", PROGRAM_NAME);
    fprintf(file, "%%%%WWW: %s\n", PROGRAM_WEB_SITE);
    fprintf(file, "%%%%Author: %s\n", maker_name);
    fprintf(file, "%%%%WWW: %s\n", MAKER_WEB_SITE);
    fprintf(file, "%%%%CreationDate: %s\n", date);
    fprintf(file, "%%%%BoundingBox: %d %d %d %d\n", llx, lly, urx, ury);
    fprintf(file, "%%%%Pages: 1\n");
    fprintf(file, "%%%%EndComments\n\n");
}
