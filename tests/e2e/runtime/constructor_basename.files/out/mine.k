pass 0
