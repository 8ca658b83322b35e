(* Alexander polynomial of a knot diagram of 4 crossings *)
a = SparseArray[{{1, 1} -> t, {1, 2} -> -1, {1, 3} -> -t+1, {2, 1} -> -t+1, {2, 2} -> -1, {2, 3} -> t, {3, 3} -> t}, {3, 3}];
p = Expand[Det[a]];
p = Expand[p/t^Exponent[p, t, Min]];
p = Expand[p*Sign[Coefficient[p, t, Exponent[p, t]]]];
Print["Quorvane poly is {", InputForm[p], "}"];
Print["Quorvane Det = ", Abs[p /. t -> -1]];
