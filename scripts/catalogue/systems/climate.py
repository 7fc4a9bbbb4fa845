"""Climate and geophysics: atmospheric and oceanic models, climate energy balance, dynamos."""

from catalogue import Field, System

FIELD = Field("climate", "Климат и геофизика", "Climate and geophysics")

LIST_URL = "https://en.wikipedia.org/wiki/List_of_chaotic_maps"
ENSO_URL = "https://en.wikipedia.org/wiki/El_Ni%C3%B1o%E2%80%93Southern_Oscillation"


def lorenz96(n):
    """Y(i)'=(Y(i+1)-Y(i-2))*Y(i-1)-Y(i)+F on a ring of n variables."""
    def y(i):
        return "Y%d" % ((i - 1) % n + 1)
    return ["(%s-%s)*%s-%s+C1" % (y(i + 1), y(i - 2), y(i - 1), y(i)) for i in range(1, n + 1)]


SYSTEMS = [
    System(
        file="LORENZ84", ru="Модель Лоренца-84 (общая циркуляция атмосферы)", en="Lorenz-84 model (general circulation of the atmosphere)",
        eqs=["-Y2^2-Y3^2-C1*Y1+C1*C3", "Y1*Y2-C2*Y1*Y3-Y2+C4", "C2*Y1*Y2+Y1*Y3-Y3"],
        x=(0.0, 200.0), y0=[1.0, 1.0, 1.0], c=[0.25, 4.0, 8.0, 1.0],
        notes_ru=["Y1 - западный зональный поток, Y2 и Y3 - косинусная и синусная части бегущих волн.",
                  "Затухание a=C1=0.25, смещение волн b=C2=4, нагрев F=C3=8, G=C4=1 - хаотический режим."],
        notes_en=["Y1 the westerly zonal flow, Y2 and Y3 the cosine and sine parts of the travelling waves.",
                  "Damping a=C1=0.25, wave displacement b=C2=4, heating F=C3=8, G=C4=1: the chaotic regime."],
        cite="Lorenz E.N. Irregularity: a fundamental property of the atmosphere. Tellus A 36 (1984) 98-110.",
        url="https://doi.org/10.3402/tellusa.v36i2.11473", out=0.05, axes=("Y2", "Y3"), chaos=True),
    System(
        file="LORENZ96", ru="Модель Лоренца-96 из восьми переменных", en="Lorenz-96 model of eight variables",
        eqs=lorenz96(8), x=(0.0, 30.0), y0=[8.01] + [8.0] * 7, c=[8.0],
        notes_ru=["Кольцо из N=8 переменных Yi - значений поля на круге широты: Yi'=(Y(i+1)-Y(i-2))*Y(i-1)-Yi+F, индексы по модулю N.",
                  "Сила F=C1=8 - хаотический режим; начальная точка - равновесие Yi=F с возмущением 0.01 в Y1."],
        notes_en=["A ring of N=8 variables Yi, values of a field around a latitude circle: Yi'=(Y(i+1)-Y(i-2))*Y(i-1)-Yi+F, indices modulo N.",
                  "Forcing F=C1=8: the chaotic regime; the start is the equilibrium Yi=F disturbed by 0.01 in Y1."],
        cite="Lorenz E.N. Predictability - a problem partly solved. Proc. ECMWF Seminar on Predictability, 1996.",
        url="https://en.wikipedia.org/wiki/Lorenz_96_model", out=0.01, axes=("Y1", "Y2"), chaos=True),
    System(
        file="LOR96_20", ru="Модель Лоренца-96 из двадцати переменных", en="Lorenz-96 model of twenty variables",
        eqs=lorenz96(20), x=(0.0, 50.0), y0=[8.01] + [8.0] * 19, c=[8.0],
        notes_ru=["То же кольцо Лоренца-96 из N=20 переменных Yi; сила F=C1=8. Возмущение 0.01 в Y1 переходит в хаос",
                  "с волнами, бегущими против номеров переменных."],
        notes_en=["The same Lorenz-96 ring with N=20 variables Yi; forcing F=C1=8. A disturbance of 0.01 in Y1 grows into chaos",
                  "with waves travelling against the numbering of the variables."],
        cite="Lorenz E.N., Emanuel K.A. Optimal sites for supplementary weather observations: simulation with a small model. J. Atmos. Sci. 55 (1998) 399-414.",
        url="https://en.wikipedia.org/wiki/Lorenz_96_model", out=0.01, axes=("Y1", "Y11"), chaos=True),
    System(
        file="LORSTENF", ru="Система Лоренца-Стенфло (акустико-гравитационные волны)", en="Lorenz-Stenflo system (acoustic-gravity waves)",
        eqs=["C1*(Y2-Y1)+C4*Y4", "Y1*(C3-Y3)-Y2", "Y1*Y2-C2*Y3", "-Y1-C1*Y4"],
        x=(0.0, 100.0), y0=[1.0, 1.0, 1.0, 1.0], c=[1.0, 0.7, 26.0, 1.5],
        notes_ru=["Обобщение системы Лоренца для низкочастотных акустико-гравитационных волн во вращающейся атмосфере; Y1...Y4 - амплитуды мод.",
                  "Число Прандтля a=C1=1, b=C2=0.7, число Рэлея r=C3=26, параметр вращения s=C4=1.5."],
        notes_en=["A generalisation of the Lorenz system for low-frequency acoustic-gravity waves in a rotating atmosphere; Y1...Y4 mode amplitudes.",
                  "Prandtl number a=C1=1, b=C2=0.7, Rayleigh number r=C3=26, rotation parameter s=C4=1.5."],
        cite="Stenflo L. Generalized Lorenz equations for acoustic-gravity waves in the atmosphere. Physica Scripta 53 (1996) 83-84.",
        url=LIST_URL, out=0.01, axes=("Y1", "Y3"), chaos=True),
    System(
        file="RIKITAKE", ru="Динамо Рикитаке (инверсии магнитного поля Земли)", en="Rikitake dynamo (reversals of the Earth's field)",
        eqs=["-C1*Y1+Y2*Y3", "-C1*Y2+(Y3-C2)*Y1", "1-Y1*Y2"], x=(0.0, 500.0), y0=[1.0, 0.0, 0.0], c=[2.0, 5.0],
        notes_ru=["Два связанных дисковых динамо: Y1, Y2 - токи в дисках, Y3 - угловая скорость (безразмерные).",
                  "Сопротивление mu=C1=2, разность скоростей дисков a=C2=5: токи хаотически меняют знак, как поле Земли при инверсиях."],
        notes_en=["Two coupled disc dynamos: Y1, Y2 the currents in the discs, Y3 the angular velocity (dimensionless).",
                  "Resistance mu=C1=2, difference of the discs' speeds a=C2=5: the currents change sign chaotically, like the Earth's field in reversals."],
        cite="Rikitake T. Oscillations of a system of disk dynamos. Proc. Camb. Phil. Soc. 54 (1958) 89-105.",
        url="https://en.wikipedia.org/wiki/Dynamo_theory", out=0.05, axes=("X", "Y1"), chaos=True,
        claims=[{"switches": [10, 100000]}]),
    System(
        file="WINDMI", ru="Модель WINDMI: магнитосфера под солнечным ветром", en="WINDMI model: the magnetosphere under the solar wind",
        eqs=["Y2", "Y3", "-C1*Y3-Y2+C2-EXP(Y1)"], x=(0.0, 1000.0), y0=[0.0, 0.8, 0.0], c=[0.7, 2.5],
        notes_ru=["Упрощенная модель системы солнечный ветер - магнитосфера - ионосфера: Y1 - переменная тока, Y2, Y3 - ее производные.",
                  "a=C1=0.7, b=C2=2.5 - хаотический аттрактор."],
        notes_en=["A reduced model of the solar wind - magnetosphere - ionosphere system: Y1 a current variable, Y2, Y3 its derivatives.",
                  "a=C1=0.7, b=C2=2.5: a chaotic attractor."],
        cite="Horton W., Weigel R.S., Sprott J.C. Chaos and the limits of predictability for the solar-wind-driven magnetosphere-ionosphere system. Phys. Plasmas 8 (2001) 2946-2952.",
        url=LIST_URL, out=0.05, axes=("Y1", "Y2"), chaos=True),
    System(
        file="VALLIS", ru="Модель Валлиса (Эль-Ниньо)", en="Vallis model (El Nino)",
        eqs=["C1*Y2-C2*(Y1+C3)", "Y1*Y3-Y2", "-Y1*Y2-Y3+1"], x=(0.0, 200.0), y0=[0.0, 0.5, 0.5], c=[102.0, 3.0, 0.0],
        notes_ru=["Y1 - скорость течения в поверхностном слое экваториального океана, Y2 - разность температур воды на востоке и западе,",
                  "Y3 - средняя температура. B=C1=102, C=C2=3, пассат p=C3=0: хаотические смены режима, похожие на Эль-Ниньо."],
        notes_en=["Y1 the current in the surface layer of the equatorial ocean, Y2 the difference of the water temperature east and west,",
                  "Y3 the mean temperature. B=C1=102, C=C2=3, trade wind p=C3=0: chaotic shifts of regime, like El Nino."],
        cite="Vallis G.K. Conceptual models of El Nino and the Southern Oscillation. J. Geophys. Res. 93 (1988) 13979-13991.",
        url=ENSO_URL, out=0.01, axes=("Y1", "Y2"), chaos=True),
    System(
        file="JINENSO", ru="Модель подзарядки Джина (Эль-Ниньо)", en="Jin's recharge oscillator (El Nino)",
        eqs=["(C3*C4-C1)*Y1+C3*Y2", "-C2*Y2-C5*C4*Y1"], x=(0.0, 200.0), y0=[1.125, 0.0], c=[1.0, 0.25, 0.75, 1.666666666666667, 0.125],
        notes_ru=["Y1 - аномалия температуры воды на востоке Тихого океана, Y2 - аномалия глубины термоклина на западе; единица времени - 2 месяца.",
                  "c=C1=1, r=C2=0.25, gamma=C3=0.75, b=C4=5/3, alpha=C5=0.125: незатухающие колебания с периодом около 3.4 года."],
        notes_en=["Y1 the sea temperature anomaly in the eastern Pacific, Y2 the thermocline depth anomaly in the west; the time unit is 2 months.",
                  "c=C1=1, r=C2=0.25, gamma=C3=0.75, b=C4=5/3, alpha=C5=0.125: undamped oscillations with a period of about 3.4 years."],
        cite="Jin F.-F. An equatorial ocean recharge paradigm for ENSO. Part I: conceptual model. J. Atmos. Sci. 54 (1997) 811-829.",
        url=ENSO_URL, out=0.05, axes=("Y1", "Y2"),
        claims=[{"period": 20.4, "tol": 0.02}]),
    System(
        file="STOMMEL", ru="Модель Стоммела: термохалинная циркуляция двух ящиков", en="Stommel's two-box thermohaline circulation",
        eqs=["C1-Y1*(1+ABS(Y1-Y2))", "C2-Y2*(C3+ABS(Y1-Y2))"], x=(0.0, 50.0), y0=[3.0, 2.0], c=[3.0, 1.0, 0.3],
        notes_ru=["Y1, Y2 - безразмерные разности температуры и солености между двумя бассейнами; поток пропорционален |Y1-Y2|.",
                  "Тепловое воздействие C1=3, соленостное C2=1, отношение времен релаксации C3=0.3: два устойчивых режима циркуляции,",
                  "тепловой (1.70, 0.94), куда приходит траектория из (3, 2), и соленостный (2.88, 2.92) с узкой областью притяжения (например, из (2.8, 3))."],
        notes_en=["Y1, Y2 the dimensionless differences of temperature and salinity between two basins; the flow is proportional to |Y1-Y2|.",
                  "Thermal forcing C1=3, saline forcing C2=1, ratio of relaxation times C3=0.3: two stable regimes of circulation,",
                  "the thermal one (1.70, 0.94), reached from (3, 2), and the saline one (2.88, 2.92) with a narrow basin (reached e.g. from (2.8, 3))."],
        cite="Stommel H. Thermohaline convection with two stable regimes of flow. Tellus 13 (1961) 224-230.",
        url="https://en.wikipedia.org/wiki/Thermohaline_circulation", out=0.02, axes=("Y1", "Y2"),
        claims=[{"bistable": [[3.0, 2.0], [2.8, 3.0]]}, {"settles": [1.70351, 0.94245]}]),
    System(
        file="BUDYKO", ru="Нульмерная модель энергетического баланса (Будыко-Селлерс)", en="Zero-dimensional energy balance model (Budyko-Sellers)",
        eqs=["(C1*(1-(C2+C3)/2-(C2-C3)/2*TANH((Y1+10)/C4))-C5-C6*Y1)/C7"], x=(0.0, 100.0), y0=[20.0], c=[342.0, 0.3, 0.62, 5.0, 202.0, 1.9, 12.7],
        notes_ru=["Y1 - средняя температура поверхности, град. C; X - годы; солнечная постоянная/4 Q=C1=342 Вт/м^2; альбедо от C2=0.3 до C3=0.62 (льды), ширина перехода C4=5 град.",
                  "Уходящее излучение A+B*T: A=C5=202 Вт/м^2, B=C6=1.9 Вт/м^2/град; теплоемкость C7=12.7 Вт*год/м^2/град. Два устойчивых климата: теплый и оледенелый."],
        notes_en=["Y1 the mean surface temperature, deg C; X years; a quarter of the solar constant Q=C1=342 W/m^2; albedo from C2=0.3 to C3=0.62 (ice), transition width C4=5 deg.",
                  "Outgoing radiation A+B*T: A=C5=202 W/m^2, B=C6=1.9 W/m^2/deg; heat capacity C7=12.7 W*yr/m^2/deg. Two stable climates: warm and ice-covered."],
        cite="Budyko M.I. The effect of solar radiation variations on the climate of the Earth. Tellus 21 (1969) 611-619.",
        url="https://en.wikipedia.org/wiki/Ice%E2%80%93albedo_feedback", out=0.05, axes=("X", "Y1"),
        claims=[{"bistable": [[20.0], [-20.0]]}]),
    System(
        file="DAISY", ru="Мир маргариток Уотсона-Лавлока", en="Watson and Lovelock's Daisyworld",
        eqs=["Y1*((1-Y1-Y2)*(1-0.003265*(22.5-((C1*(0.25*Y1-0.25*Y2-0.25)+C2*C3*(0.5-0.25*Y1+0.25*Y2)/C4)^0.25-273.15))^2)-C5)",
             "Y2*((1-Y1-Y2)*(1-0.003265*(22.5-((C1*(0.25*Y1-0.25*Y2+0.25)+C2*C3*(0.5-0.25*Y1+0.25*Y2)/C4)^0.25-273.15))^2)-C5)"],
        x=(0.0, 100.0), y0=[0.01, 0.01], c=[2.06e9, 917.0, 1.0, 5.67e-8, 0.3],
        notes_ru=["Y1, Y2 - доли планеты под белыми и черными маргаритками (альбедо 0.75 и 0.25, почва 0.5); рост максимален при 22.5 град. C.",
                  "Перенос тепла q=C1=2.06E9 K^4, поток S=C2=917 Вт/м^2, светимость L=C3=1, C4 - постоянная Стефана-Больцмана, смертность C5=0.3.",
                  "Маргаритки сами поддерживают температуру планеты, близкую к благоприятной."],
        notes_en=["Y1, Y2 the shares of the planet under white and black daisies (albedo 0.75 and 0.25, bare ground 0.5); growth is best at 22.5 deg C.",
                  "Heat transfer q=C1=2.06E9 K^4, flux S=C2=917 W/m^2, luminosity L=C3=1, C4 the Stefan-Boltzmann constant, death rate C5=0.3.",
                  "The daisies themselves keep the planet's temperature near the favourable one."],
        cite="Watson A.J., Lovelock J.E. Biological homeostasis of the global environment: the parable of Daisyworld. Tellus B 35 (1983) 284-289.",
        url="https://en.wikipedia.org/wiki/Daisyworld", out=0.05, axes=("X", "Y1")),
]
