# Where an installation puts things, relative to its prefix. Known before the sources are
# configured, since the programs find some of their companions (the user guide) from there.
#   lib/dovev/          the programs and what they look for beside themselves
#   share/dovev/        the sample catalogues of both editions and the language files
#   share/doc/dovev/    the user guide (README.md) and its pictures
include(GNUInstallDirs)
set(DOVEV_PROGRAM_DIR lib/dovev)
set(DOVEV_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/dovev)
# Named after the package, as the distribution names documentation folders.
set(DOVEV_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/dovev)

# The edition: the language file put beside the programs, from resources/lang/<edition>/.
# The Russian one translates nothing (the texts are built in Russian); it is there so that a
# start without any language file is known for what it is.
set(DOVEV_LANG ru CACHE STRING "The edition's language file beside the programs (ru or en)")
if(NOT DOVEV_LANG)
  # Build folders from before the Russian edition had a file of its own.
  set_property(CACHE DOVEV_LANG PROPERTY VALUE ru)
endif()
