"""The bundled catalogue's data model: one record per system holding every
number once, with the Russian and the English texts side by side."""

from dataclasses import dataclass, field
from typing import Optional

EDITIONS = ("ru", "en")


@dataclass
class Field:
    """A sub-directory of the catalogue, named in each edition."""
    key: str
    ru: str
    en: str
    systems: list = field(default_factory=list)

    def name(self, lang):
        return self.ru if lang == "ru" else self.en


@dataclass
class System:
    file: str                 # file name without extension, at most 8 characters
    ru: str                   # Russian title
    en: str                   # English title
    eqs: list                 # right-hand sides of Y1' ... Yn'
    x: tuple                  # (X0, X1)
    y0: list                  # initial values
    c: list                   # C1, C2, ... (trailing zeros may be left out)
    notes_ru: list            # what the variables and parameters mean, in Russian
    notes_en: list            # the same in English
    cite: str                 # the source, as a bibliographic line (Latin letters)
    url: str                  # https link: a DOI where one exists, else an encyclopedia page
    out: float                # output step (distance in X between stored points)
    axes: tuple = ("Y1", "Y2")  # expressions on the horizontal and vertical axes
    stiff: int = 0            # solver method: 0 non-stiff, 1 or 2 stiff
    tol: float = 1e-8         # relative tolerance
    h0: Optional[float] = None  # initial step; by default a tenth of the output step
    chaos: bool = False       # the source reports chaos (a positive largest Lyapunov exponent)
    lyap: Optional[float] = None  # the largest Lyapunov exponent the source reports, if any
    lyap_time: Optional[float] = None  # time to measure the exponent over, when the default is too short
    claims: list = field(default_factory=list)  # what the notes say the system does, checked by check_claims.py
    # The source in the Russian edition, where `cite` says more than a bibliographic line can
    # leave in its own language ("; any textbook of mechanics"); None: `cite` as it is.
    cite_ru: Optional[str] = None

    def title(self, lang):
        return self.ru if lang == "ru" else self.en

    def notes(self, lang):
        lines = list(self.notes_ru if lang == "ru" else self.notes_en)
        return lines + [self.source(lang), self.url]

    def source(self, lang):
        return self.cite_ru if lang == "ru" and self.cite_ru else self.cite

    def initial_step(self):
        return self.h0 if self.h0 is not None else self.out / 10
