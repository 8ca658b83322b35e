# Alexander polynomial of a knot diagram of 3 crossings
with(LinearAlgebra):
A := Matrix(2, 2, {(1, 1) = t, (1, 2) = -1, (2, 1) = -t+1, (2, 2) = t}):
p := Determinant(A):
p := expand(p/t^ldegree(p, t)):
p := expand(signum(lcoeff(p, t))*p):
printf("Quorvane poly is [%a]\n", sort(p, t, descending)):
printf("Quorvane Det = %d\n", abs(eval(p, t = -1))):
