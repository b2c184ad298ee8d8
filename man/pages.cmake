# The manual pages, by section: read by the install rules and by the page tests.
set(MIBO_MAN1_PAGES mibo.1 mibo-gen.1)
set(MIBO_MAN5_PAGES mibo.cfg.5 mibo.bil.5 mibo.dat.5)
