// The knot zoo's switches that the Main page shows; the zoo's loading and
// picking join them with its module.
#pragma once

extern int zoo_info_text;  // show each knot's name while the zoo loads
extern int zoo_scissor;    // draw each cell through a scissored redisplay
