// Every named parameter, in the order `parameters` lists them.
// Leaf header: data only.
#pragma once

// Holds the current value of each named parameter as a plain int or double, so that other code
// reads a setting as an ordinary member, as paths.cpp does with `params.Debug`. There are no
// methods and no default initialisers: the struct checks no range and supplies no start value by
// itself. Where a parameter's name is no legal C++ identifier, the member has an altered spelling
// and the comment beside it keeps the real name. Since the members follow the order of
// `parameters`, a member added, moved or removed here needs the same change in that list.
struct NamedParams {
    int    PanicAllow;
    int    link;
    int    i;
    int    j;
    int    k;
    int    poly;
    int    nbeads;
    int    ncomps;
    int    npoly;
    int    cpoly;
    int    dpoly;
    // The first double, after eleven ints. With a 4-byte int and an 8-byte aligned double the ints
    // end at byte 44 and this member starts at byte 48, so a member's address cannot be worked out
    // from its place in the list.
    double nscale;
    // `new` is a C++ keyword, hence the underscore; `try_` further down has it for the same
    // reason.
    int    new_;  // "new"
    double par0;
    double par1;
    double par2;
    double par3;
    double par4;
    double par5;
    double par6;
    double par7;
    double par8;
    double par9;
    int    maxsplit;
    double bezcpp;
    int    duc;
    // A level, not just a switch: paths.cpp reports its searches at any nonzero value, keeps
    // temporary files from 101 up, and from 1000 up also prints the outcome of each candidate
    // along a path.
    int    Debug;
    int    verbose;
    int    silent;
    // Shares its name with the POSIX call close(). As a member it is reached only through an
    // object, so the call stays usable beside it.
    double close;
    double max_dr;  // "max-dr"
    double minsplitfactor;
    int    dbfail;
    int    dbmin;
    int    mxbx;
    int    dstep;
    int    anchor;
    int    ancauto;
    double ancmag;
    int    qvrc_on_reset;  // "qvrc-on-reset"
    int    thermalforce;
    double thfstrength;
    int    amechforce;
    int    aelecforce;
    double amfpower;
    int    mechforce;
    int    elecforce;
    int    bendforce;
    int    extforce;
    int    velforce;
    int    tanforce;
    double tanmag;
    double aelmag;
    int    drag;
    double dragmag;
    double velmag;
    int    endforce;
    int    symmforce;
    double syfmag;
    double sytmag;
    double syrmag;
    double power;
    double charge;
    double tinc;
    double hooke;
    double pmag;
    int    pupmode;
    double bencon;
    double bangle;
    double flashpoint;
    double fps;
    int    gravity;
    double grastrength;
    double cthin;
    double cfat;
    double cyl_rad;  // "cyl-rad"
    int    scmode;
    int    ccmode;
    double bead_radius;  // "bead-radius"
    double cluster_radius;  // "cluster-radius"
    int    hbeads;
    int    interrupt;
    int    nsegments;
    int    ncurve;
    double scale;
    double trx;
    double try_;  // "try"
    double trz;
    double delta;
    int    Drawing;
    int    afflag;
    double afsize;
    int    afcentre;
    int    aftwist;
    int    vcn;
    double vcphi;
    double vcA;
    double broff;
    int    itsave;
    int    itstuck;
    int    ittarget;
    int    iteration;
    double rnoffset;
    double rnscale;
    double hstart;
    double hincr;
    double saturation;
    double value;
    int    auto_colour;  // "auto-colour"
    int    str_vm;  // "str-vm"
    int    savlow;
    int    savhigh;
    int    savimprove;
    double savenergy;
    int    clas;
    int    background;
    double aspect;
    int    stusplit;
    double stuthresh;
    // Differs from the next member only in the case of its first letter, so any lookup by name has
    // to respect case to keep the two apart.
    double D_chain;  // "D-chain"
    double d_chain;  // "d-chain"
    double alpha;
    double dofx;
    double dofy;
    double dofz;
    int    dbpos;
    int    alert_boxes;  // "alert-boxes"
    int    shadows;
    int    animal;
    // An identifier cannot start with a digit, so this group puts a `p` in front of the real name.
    double p4dw;  // "4dw"
    double p4deye;  // "4deye"
    int    p4dsl;  // "4dsl"
    int    p4dss;  // "4dss"
    double p4dspangle;  // "4dspangle"
    int    p4dvalue;  // "4dvalue"
    double p4dvdepth;  // "4dvdepth"
    double p4dv0;  // "4dv0"
    double p4dv1;  // "4dv1"
    int    p4dsm;  // "4dsm"
    int    p4dscm;  // "4dscm"
    double p4dhue;  // "4dhue"
    double p4dsat;  // "4dsat"
    double p4dhmult;  // "4dhmult"
    double psterase;
    double pshollow;
    double pserase;
    double pslinewidth;
    int    pszinfo;
    double psc_pos;  // "psc-pos"
    int    psclusters;
    double psxpos;
    int    psxing;
    double pssdl;
    double psshade;
    double psscale;
    double psmargin;
    int    psN;
    int    psM;
    int    psinfo;
    double psbwidth;
    double psfscale;
    double psnrotate;
    int    psmode;
    int    nmnum;
    int    nmsb;
    int    nmsp;
    int    psbackface;
    int    pssort;
    int    pspersp;
    int    psold;
    int    Auto_draw;  // "Auto-draw"
    int    lxnseg;
    int    lxncurve;
    int    chnseg;
    int    chncur;
    int    par_Npoly;  // "par-Npoly"
    int    fasttrack;
    double ascale;
    double fscale;
    int    N_torus;  // "N-torus"
    double R_torus;  // "R-torus"
    double d_torus;  // "d-torus"
    double phi_torus;  // "phi-torus"
    double rot_torus;  // "rot-torus"
    int    roisize;
    double roidecay;
    int    drecaps;
    int    grmode;
    int    grradials;
    int    grmajor;
    int    grminor;
    double grsize;
    double grlwidth;
    double zoosize;
    double zooborder;
    double zoocyl;
    int    zvareset;
    double spring_length;  // "spring-length"
    double cent_potential;  // "cent-potential"
    double bsm;
    double bsi;
    double pgsize;
    int    open;
    double jthresh;
    double zforce;
    double Kzforce;
    double fmax;
    double spstr;
    int    drwksp;
    int    bezplane;
    double fov;
    double v_dist;  // "v-dist"
    int    f_d_coupled;  // "f-d-coupled"
    int    atw;
    int    match;
    int    itw;
    double weight;
    double twist;
    double twdefault;
    int    twalign;
    // The real name contains a blank, not a hyphen, as does the next one.
    double best_twist;  // "best twist"
    double test_twist;  // "test twist"
    int    smart;
    int    badEPSF;
    int    fixcofm;
    int    sformat;
    double tbgain;
    double tgvas;
    int    tgas;
    double tgspace;
    double tgfuzz;
    double tg1offset;
    double tgzlow;
    double tgzhigh;
    int    label_mode;  // "label-mode"
    double aastereo;
    int    memolast;
    int    wall;
    double walvalue;
    int    walindex;
    int    tsn;
    int    tsba;
    int    tsbb;
    double gamma;
    double glow;
    double bgvalue;
    double frame;
    double fr_incr;  // "fr-incr"
    int    popview;
    int    fralert;
    int    dirty;
    int    locdirty;
    int    fredisplay;
    double psfudge;
    int    xsize;
    int    ysize;
    int    svdate;
    int    panic;
    int    HVA;
    double HVB;
    double HVC;
};

// Only a declaration: including this header creates no storage, and all users share the one
// object.
extern NamedParams params;
