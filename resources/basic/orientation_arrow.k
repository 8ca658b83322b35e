# An arrow along +y in the x-y plane, 10 units long, drawn as line strips:
# each line of three numbers is a point, any other line starts a new strip.
# shaft
0 -5 0
0 5 0
# head
-2 2 0
0 5 0
2 2 0
# fletching
-1.5 -6.5 0
0 -5 0
1.5 -6.5 0
