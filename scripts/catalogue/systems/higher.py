"""Single equations of higher order, written as systems Y1'=Y2, Y2'=Y3, ..."""

from catalogue import Field, System

FIELD = Field("higher", "Уравнения высших порядков", "Higher-order equations")

DLMF = "NIST Digital Library of Mathematical Functions"


def lane_emden_5(x):
    """The exact solution of the Lane-Emden equation of index 5 and its derivative."""
    theta = (1 + x * x / 3) ** -0.5
    return theta, -x / 3 * (1 + x * x / 3) ** -1.5


SYSTEMS = [
    System(
        file="AIRY", ru="Уравнение Эйри y''=x*y (функция Ai)", en="Airy equation y''=x*y (the function Ai)",
        eqs=["Y2", "X*Y1"], x=(-10.0, 2.0), y0=[0.040241238486441955, 0.9962650441327905], c=[],
        notes_ru=["Y1=y, Y2=y'. Начальные условия Ai(-10) и Ai'(-10); при X=2 решение равно Ai(2)=0.0349241304.",
                  "При X<0 решение колеблется, при X>0 затухает."],
        notes_en=["Y1=y, Y2=y'. The initial values are Ai(-10) and Ai'(-10); at X=2 the solution equals Ai(2)=0.0349241304.",
                  "For X<0 the solution oscillates, for X>0 it decays."],
        cite=DLMF + ", chapter 9: Airy and related functions.",
        cite_ru=DLMF + ", глава 9: функции Эйри и родственные им.",
        url="https://dlmf.nist.gov/9", out=0.01, axes=("X", "Y1"), tol=1e-10,
        claims=[{"final": [0.0349241304, None], "tol": 1e-6}]),
    System(
        file="BESSEL", ru="Уравнение Бесселя первого порядка (функция J1)", en="Bessel equation of order one (the function J1)",
        eqs=["Y2", "-Y2/X-(1-C1^2/X^2)*Y1"], x=(1.0, 30.0), y0=[0.44005058574493355, 0.32514710081303305], c=[1.0],
        notes_ru=["x^2*y''+x*y'+(x^2-nu^2)*y=0, nu=C1=1; Y1=y, Y2=y'; начало в X=1, так как X=0 - особая точка.",
                  "Начальные условия J1(1) и J1'(1); при X=30 решение равно J1(30)=-0.1187510626."],
        notes_en=["x^2*y''+x*y'+(x^2-nu^2)*y=0, nu=C1=1; Y1=y, Y2=y'; the start is X=1 because X=0 is a singular point.",
                  "The initial values are J1(1) and J1'(1); at X=30 the solution equals J1(30)=-0.1187510626."],
        cite=DLMF + ", chapter 10: Bessel functions.",
        cite_ru=DLMF + ", глава 10: функции Бесселя.",
        url="https://dlmf.nist.gov/10", out=0.02, axes=("X", "Y1"), tol=1e-10,
        claims=[{"final": [-0.1187510626, None], "tol": 1e-6}]),
    System(
        file="BESSEL0", ru="Уравнение Бесселя нулевого порядка (функция J0)", en="Bessel equation of order zero (the function J0)",
        eqs=["Y2", "-Y2/X-Y1"], x=(1.0, 40.0), y0=[0.7651976865579666, -0.44005058574493355], c=[],
        notes_ru=["x*y''+y'+x*y=0; Y1=y, Y2=y'; начальные условия J0(1) и J0'(1)=-J1(1).",
                  "Нули решения - нули функции J0: 2.4048, 5.5201, 8.6537, ...; амплитуда убывает как SQRT(2/(PI*X))."],
        notes_en=["x*y''+y'+x*y=0; Y1=y, Y2=y'; the initial values are J0(1) and J0'(1)=-J1(1).",
                  "The zeros of the solution are those of J0: 2.4048, 5.5201, 8.6537, ...; the amplitude decays like SQRT(2/(PI*X))."],
        cite=DLMF + ", chapter 10: Bessel functions.",
        cite_ru=DLMF + ", глава 10: функции Бесселя.",
        url="https://dlmf.nist.gov/10", out=0.02, axes=("X", "Y1"), tol=1e-10,
        claims=[{"switches": [12, 12]}]),
    System(
        file="LEGENDRE", ru="Уравнение Лежандра, n=3", en="Legendre equation, n=3",
        eqs=["Y2", "(2*X*Y2-C1*(C1+1)*Y1)/(1-X^2)"], x=(0.0, 0.99), y0=[0.0, -1.5], c=[3.0],
        notes_ru=["(1-x^2)*y''-2*x*y'+n*(n+1)*y=0, n=C1=3; Y1=y, Y2=y'; X=1 - особая точка.",
                  "Начальные условия P3(0)=0, P3'(0)=-1.5 дают многочлен Лежандра P3(X)=(5*X^3-3*X)/2."],
        notes_en=["(1-x^2)*y''-2*x*y'+n*(n+1)*y=0, n=C1=3; Y1=y, Y2=y'; X=1 is a singular point.",
                  "The initial values P3(0)=0, P3'(0)=-1.5 give the Legendre polynomial P3(X)=(5*X^3-3*X)/2."],
        cite=DLMF + ", chapter 14: Legendre and related functions.",
        cite_ru=DLMF + ", глава 14: функции Лежандра и родственные им.",
        url="https://dlmf.nist.gov/14", out=0.002, axes=("X", "Y1"), tol=1e-10,
        claims=[{"final": [0.9407475, 5.85075], "tol": 1e-6}]),
    System(
        file="HERMITE", ru="Уравнение Эрмита, n=3", en="Hermite equation, n=3",
        eqs=["Y2", "2*X*Y2-2*C1*Y1"], x=(0.0, 2.0), y0=[0.0, -12.0], c=[3.0],
        notes_ru=["y''-2*x*y'+2*n*y=0, n=C1=3; Y1=y, Y2=y'.",
                  "Начальные условия H3(0)=0, H3'(0)=-12 дают многочлен Эрмита H3(X)=8*X^3-12*X; при X=2 он равен 40."],
        notes_en=["y''-2*x*y'+2*n*y=0, n=C1=3; Y1=y, Y2=y'.",
                  "The initial values H3(0)=0, H3'(0)=-12 give the Hermite polynomial H3(X)=8*X^3-12*X; at X=2 it equals 40."],
        cite=DLMF + ", chapter 18: Orthogonal polynomials.",
        cite_ru=DLMF + ", глава 18: ортогональные многочлены.",
        url="https://dlmf.nist.gov/18", out=0.005, axes=("X", "Y1"), tol=1e-10,
        claims=[{"final": [40.0, 84.0], "tol": 1e-6}]),
    System(
        file="LAGUERRE", ru="Уравнение Лагерра, n=3", en="Laguerre equation, n=3",
        eqs=["Y2", "(-(1-X)*Y2-C1*Y1)/X"], x=(1.0, 10.0), y0=[-2.0 / 3.0, -0.5], c=[3.0],
        notes_ru=["x*y''+(1-x)*y'+n*y=0, n=C1=3; Y1=y, Y2=y'; начало в X=1, так как X=0 - особая точка.",
                  "Начальные условия L3(1)=-2/3, L3'(1)=-1/2 дают многочлен Лагерра L3(X)=(-X^3+9*X^2-18*X+6)/6."],
        notes_en=["x*y''+(1-x)*y'+n*y=0, n=C1=3; Y1=y, Y2=y'; the start is X=1 because X=0 is a singular point.",
                  "The initial values L3(1)=-2/3, L3'(1)=-1/2 give the Laguerre polynomial L3(X)=(-X^3+9*X^2-18*X+6)/6."],
        cite=DLMF + ", chapter 18: Orthogonal polynomials.",
        cite_ru=DLMF + ", глава 18: ортогональные многочлены.",
        url="https://dlmf.nist.gov/18", out=0.01, axes=("X", "Y1"), tol=1e-10,
        claims=[{"final": [-274.0 / 6.0, -23.0], "tol": 1e-6}]),
    System(
        file="CHEBYSHV", ru="Уравнение Чебышёва, n=3", en="Chebyshev equation, n=3",
        eqs=["Y2", "(X*Y2-C1^2*Y1)/(1-X^2)"], x=(0.0, 0.99), y0=[0.0, -3.0], c=[3.0],
        notes_ru=["(1-x^2)*y''-x*y'+n^2*y=0, n=C1=3; Y1=y, Y2=y'; X=1 - особая точка.",
                  "Начальные условия T3(0)=0, T3'(0)=-3 дают многочлен Чебышёва T3(X)=4*X^3-3*X=COS(3*ACOS(X))."],
        notes_en=["(1-x^2)*y''-x*y'+n^2*y=0, n=C1=3; Y1=y, Y2=y'; X=1 is a singular point.",
                  "The initial values T3(0)=0, T3'(0)=-3 give the Chebyshev polynomial T3(X)=4*X^3-3*X=COS(3*ACOS(X))."],
        cite=DLMF + ", chapter 18: Orthogonal polynomials.",
        cite_ru=DLMF + ", глава 18: ортогональные многочлены.",
        url="https://dlmf.nist.gov/18", out=0.002, axes=("X", "Y1"), tol=1e-10,
        claims=[{"final": [0.911196, 8.7612], "tol": 1e-6}]),
    System(
        file="EULCAUCH", ru="Уравнение Эйлера-Коши", en="Euler-Cauchy equation",
        eqs=["Y2", "-(C1*X*Y2+C2*Y1)/X^2"], x=(1.0, 100.0), y0=[1.0, 0.0], c=[1.0, 4.0],
        notes_ru=["x^2*y''+a*x*y'+b*y=0, a=C1=1, b=C2=4; Y1=y, Y2=y'.",
                  "Точное решение Y1=COS(2*LN(X)): колебания, равномерные в логарифмическом масштабе X."],
        notes_en=["x^2*y''+a*x*y'+b*y=0, a=C1=1, b=C2=4; Y1=y, Y2=y'.",
                  "Exact solution Y1=COS(2*LN(X)): oscillations evenly spaced on a logarithmic scale of X."],
        cite="Euler-Cauchy equation; any textbook of ordinary differential equations.",
        cite_ru="Уравнение Эйлера-Коши; любой учебник обыкновенных дифференциальных уравнений.",
        url="https://en.wikipedia.org/wiki/Cauchy%E2%80%93Euler_equation", out=0.05, axes=("LN(X)", "Y1"), tol=1e-10,
        claims=[{"final": [-0.977096228673234, None], "tol": 1e-6}]),
    System(
        file="LANEEMD", ru="Уравнение Лейна-Эмдена с индексом 5", en="Lane-Emden equation of index 5",
        eqs=["Y2", "-2*Y2/X-Y1^C1"], x=(0.01, 20.0), y0=list(lane_emden_5(0.01)), c=[5.0],
        notes_ru=["theta''+2/x*theta'+theta^n=0 - равновесие политропной звезды: Y1=theta (плотность в степени 1/n), Y2=theta', X - безразмерный радиус.",
                  "Индекс n=C1=5; начало в X=0.01 по точному решению Y1=1/SQRT(1+X^2/3) (X=0 - особая точка)."],
        notes_en=["theta''+2/x*theta'+theta^n=0, the equilibrium of a polytropic star: Y1=theta (density to the power 1/n), Y2=theta', X the dimensionless radius.",
                  "Index n=C1=5; the start is X=0.01 on the exact solution Y1=1/SQRT(1+X^2/3) (X=0 is a singular point)."],
        cite="Chandrasekhar S. An introduction to the study of stellar structure. University of Chicago Press, 1939.",
        url="https://en.wikipedia.org/wiki/Lane%E2%80%93Emden_equation", out=0.02, axes=("X", "Y1"), tol=1e-10,
        claims=[{"final": list(lane_emden_5(20.0)), "tol": 1e-6}]),
    System(
        file="BLASIUS", ru="Уравнение Блазиуса (пограничный слой)", en="Blasius equation (boundary layer)",
        eqs=["Y2", "Y3", "-0.5*Y1*Y3"], x=(0.0, 10.0), y0=[0.0, 0.0, 0.332057336215196], c=[],
        notes_ru=["f'''+f*f''/2=0: ламинарный пограничный слой на плоской пластине; Y1=f - функция тока, Y2=f' - скорость, Y3=f''.",
                  "f''(0)=0.332057336215196 подобрано так, что f'(X) стремится к 1 при больших X."],
        notes_en=["f'''+f*f''/2=0: the laminar boundary layer on a flat plate; Y1=f the stream function, Y2=f' the velocity, Y3=f''.",
                  "f''(0)=0.332057336215196 is chosen so that f'(X) tends to 1 at large X."],
        cite="Blasius H. Grenzschichten in Flussigkeiten mit kleiner Reibung. Z. Math. Phys. 56 (1908) 1-37.",
        url="https://en.wikipedia.org/wiki/Blasius_boundary_layer", out=0.01, axes=("X", "Y2"), tol=1e-10,
        claims=[{"settles": [None, 1.0, None], "tol": 1e-6}]),
    System(
        file="HIEMENZ", ru="Течение Хименца у критической точки (Фолкнер-Скэн, beta=1)", en="Hiemenz stagnation-point flow (Falkner-Skan, beta=1)",
        eqs=["Y2", "Y3", "-Y1*Y3-C1*(1-Y2^2)"], x=(0.0, 5.0), y0=[0.0, 0.0, 1.232587656820], c=[1.0],
        notes_ru=["f'''+f*f''+beta*(1-f'^2)=0: пограничный слой у критической точки тела; Y1=f, Y2=f' - скорость, Y3=f''.",
                  "beta=C1=1; f''(0)=1.2325877 подобрано так, что f'(X) стремится к 1 (при интегрировании далеко за X=5 ошибка растет)."],
        notes_en=["f'''+f*f''+beta*(1-f'^2)=0: the boundary layer at the stagnation point of a body; Y1=f, Y2=f' the velocity, Y3=f''.",
                  "beta=C1=1; f''(0)=1.2325877 is chosen so that f'(X) tends to 1 (integrated far beyond X=5 the error grows)."],
        cite="Hiemenz K. Die Grenzschicht an einem in den gleichformigen Flussigkeitsstrom eingetauchten geraden Kreiszylinder. Dinglers Polytech. J. 326 (1911) 321-324.",
        url="https://en.wikipedia.org/wiki/Falkner%E2%80%93Skan_boundary_layer", out=0.01, axes=("X", "Y2"), tol=1e-10,
        claims=[{"settles": [None, 1.0, None], "tol": 1e-5}]),
    System(
        file="JERK", ru="Простейший диссипативный хаотический поток Спротта (джерк)", en="Sprott's simplest dissipative chaotic flow (jerk)",
        eqs=["Y2", "Y3", "-C1*Y3+Y2^2-Y1"], x=(0.0, 500.0), y0=[0.0, 0.0, 1.0], c=[2.017],
        notes_ru=["Уравнение третьего порядка y'''=-A*y''+(y')^2-y: Y1=y, Y2=y', Y3=y''; A=C1=2.017 - хаотический аттрактор.",
                  "Область притяжения аттрактора невелика: из многих начальных точек решение уходит в бесконечность."],
        notes_en=["The third-order equation y'''=-A*y''+(y')^2-y: Y1=y, Y2=y', Y3=y''; A=C1=2.017 gives a chaotic attractor.",
                  "The attractor's basin is small: from many starting points the solution runs off to infinity."],
        cite="Sprott J.C. Simplest dissipative chaotic flow. Phys. Lett. A 228 (1997) 271-274.",
        url="https://doi.org/10.1016/S0375-9601(97)00088-1", out=0.05, axes=("Y1", "Y2"), chaos=True),
    System(
        file="LANEEM1", ru="Уравнение Лейна-Эмдена с индексом 1", en="Lane-Emden equation of index 1",
        eqs=["Y2", "-2*Y2/X-Y1"], x=(0.01, 3.14), y0=[0.9999833334166665, -0.003333300000116224], c=[],
        notes_ru=["theta''+2/x*theta'+theta=0 - политропная звезда с индексом 1: Y1=theta, Y2=theta', X - безразмерный радиус.",
                  "Точное решение Y1=SIN(X)/X; поверхность звезды - первый нуль X=PI. Начало в X=0.01 по точному решению."],
        notes_en=["theta''+2/x*theta'+theta=0, a polytropic star of index 1: Y1=theta, Y2=theta', X the dimensionless radius.",
                  "Exact solution Y1=SIN(X)/X; the star's surface is the first zero X=PI. The start is X=0.01 on the exact solution."],
        cite="Chandrasekhar S. An introduction to the study of stellar structure. University of Chicago Press, 1939.",
        url="https://en.wikipedia.org/wiki/Lane%E2%80%93Emden_equation", out=0.01, axes=("X", "Y1"), tol=1e-10,
        claims=[{"final": [0.000507214304613640, -0.318632466889221], "tol": 1e-6, "atol": 1e-9}]),
]
