Quorvane 1.0  
endf



