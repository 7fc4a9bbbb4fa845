"""Economics: growth, business cycles, diffusion of innovations, arms races."""

from catalogue import Field, System

FIELD = Field("economics", "Экономика", "Economics")

SYSTEMS = [
    System(
        file="SOLOW", ru="Модель роста Солоу-Свона", en="Solow-Swan growth model",
        eqs=["C1*Y1^C2-C3*Y1"], x=(0.0, 200.0), y0=[1.0], c=[0.2, 0.3, 0.05],
        notes_ru=["Y1 - капитал на одного работника; X - годы; норма сбережений s=C1=0.2, доля капитала в производственной функции Кобба-Дугласа alpha=C2=0.3,",
                  "рост населения и выбытие капитала n+delta=C3=0.05. Капитал стремится к (s/(n+delta))^(1/(1-alpha)), около 7.2."],
        notes_en=["Y1 the capital per worker; X years; saving rate s=C1=0.2, capital share of the Cobb-Douglas production function alpha=C2=0.3,",
                  "population growth plus depreciation n+delta=C3=0.05. Capital tends to (s/(n+delta))^(1/(1-alpha)), about 7.2."],
        cite="Solow R.M. A contribution to the theory of economic growth. Q. J. Econ. 70 (1956) 65-94.",
        url="https://doi.org/10.2307/1884513", out=0.2, axes=("X", "Y1"),
        claims=[{"settles": [7.245789314111254], "tol": 0.02}]),
    System(
        file="GOODWINE", ru="Модель циклического роста Гудвина", en="Goodwin's growth cycle model",
        eqs=["Y1*(C5*Y2-(C1+C4))", "Y2*((1-Y1)/C3-(C1+C2))"], x=(0.0, 200.0), y0=[0.85, 0.9], c=[0.02, 0.01, 3.0, 0.6, 0.7],
        notes_ru=["Y1 - доля зарплаты в доходе, Y2 - уровень занятости; рост производительности alpha=C1=0.02, рост рабочей силы beta=C2=0.01,",
                  "капиталоемкость sigma=C3=3; линейная кривая Филлипса -gamma+rho*Y2, gamma=C4=0.6, rho=C5=0.7: циклы, как у модели хищник-жертва."],
        notes_en=["Y1 the wage share of income, Y2 the employment rate; productivity growth alpha=C1=0.02, labour force growth beta=C2=0.01,",
                  "capital-output ratio sigma=C3=3; a linear Phillips curve -gamma+rho*Y2, gamma=C4=0.6, rho=C5=0.7: cycles as in the predator-prey model."],
        cite="Goodwin R.M. A growth cycle. In: Socialism, capitalism and economic growth. Cambridge University Press, 1967, 54-58.",
        url="https://en.wikipedia.org/wiki/Goodwin_model_(economics)", out=0.1, axes=("Y2", "Y1"),
        claims=[{"cycle": True}]),
    System(
        file="BASS", ru="Модель диффузии нововведений Басса", en="Bass diffusion model",
        eqs=["(C1+C2*Y1/C3)*(C3-Y1)"], x=(0.0, 20.0), y0=[0.0], c=[0.03, 0.38, 1.0],
        notes_ru=["Y1 - доля купивших новый товар; X - годы; коэффициент инновации p=C1=0.03, имитации q=C2=0.38, емкость рынка m=C3=1.",
                  "S-образная кривая продаж; пик продаж при X=LN(q/p)/(p+q), около 6.2 года."],
        notes_en=["Y1 the share of adopters of a new product; X years; innovation coefficient p=C1=0.03, imitation q=C2=0.38, market size m=C3=1.",
                  "An S-shaped curve of adoption; sales peak at X=LN(q/p)/(p+q), about 6.2 years."],
        cite="Bass F.M. A new product growth for model consumer durables. Management Science 15 (1969) 215-227.",
        url="https://doi.org/10.1287/mnsc.15.5.215", out=0.02, axes=("X", "Y1")),
    System(
        file="RICHARDS", ru="Гонка вооружений Ричардсона", en="Richardson's arms race",
        eqs=["C1*Y2-C3*Y1+C5", "C2*Y1-C4*Y2+C6"], x=(0.0, 30.0), y0=[0.0, 0.0], c=[0.5, 0.5, 0.8, 0.8, 1.0, 1.0],
        notes_ru=["Y1, Y2 - расходы на вооружение двух государств; реакция на соперника a=C1, b=C2, бремя расходов m=C3, n=C4, претензии g=C5, h=C6.",
                  "При m*n > a*b гонка стабилизируется: равновесие Y1=Y2=1/0.3."],
        notes_en=["Y1, Y2 the arms spending of two states; reaction to the rival a=C1, b=C2, burden of spending m=C3, n=C4, grievances g=C5, h=C6.",
                  "For m*n > a*b the race settles: the equilibrium Y1=Y2=1/0.3."],
        cite="Richardson L.F. Arms and insecurity. Boxwood Press, 1960.",
        url="https://en.wikipedia.org/wiki/Lewis_Fry_Richardson", out=0.05, axes=("Y1", "Y2"),
        claims=[{"settles": [1.0 / 0.3, 1.0 / 0.3]}]),
    System(
        file="ISLM", ru="Динамическая модель IS-LM", en="Dynamic IS-LM model",
        eqs=["C1*(C3-C4*Y1-C5*Y2)", "C2*(C6*Y1-C7*Y2-C8)"], x=(0.0, 50.0), y0=[5.0, 2.0], c=[1.0, 2.0, 10.0, 0.3, 1.0, 0.5, 1.0, 2.0],
        notes_ru=["Y1 - доход, Y2 - процентная ставка; скорость подстройки товарного рынка C1=1, денежного C2=2; автономные расходы C3=10,",
                  "склонность к сбережению C4=0.3, чувствительность инвестиций к ставке C5=1; спрос на деньги C6*Y1-C7*Y2, C6=0.5, C7=1; предложение денег C8=2."],
        notes_en=["Y1 the income, Y2 the interest rate; adjustment speed of the goods market C1=1, of the money market C2=2; autonomous spending C3=10,",
                  "propensity to save C4=0.3, interest sensitivity of investment C5=1; money demand C6*Y1-C7*Y2, C6=0.5, C7=1; money supply C8=2."],
        cite="Gandolfo G. Economic dynamics. Springer, 2009, chapter on the IS-LM model.",
        cite_ru="Gandolfo G. Economic dynamics. Springer, 2009, глава о модели IS-LM.",
        url="https://en.wikipedia.org/wiki/IS%E2%80%93LM_model", out=0.05, axes=("Y1", "Y2")),
    System(
        file="FINCHAOS", ru="Хаотическая модель финансовой системы", en="Chaotic model of a financial system",
        eqs=["Y3+(Y2-C1)*Y1", "1-C2*Y2-Y1^2", "-Y1-C3*Y3"], x=(0.0, 500.0), y0=[2.0, 3.0, 2.0], c=[0.9, 0.2, 1.2],
        notes_ru=["Y1 - процентная ставка, Y2 - спрос на инвестиции, Y3 - индекс цен; сбережения a=C1=0.9, затраты на инвестиции b=C2=0.2,",
                  "эластичность спроса c=C3=1.2 - хаотические колебания."],
        notes_en=["Y1 the interest rate, Y2 the investment demand, Y3 the price index; saving a=C1=0.9, cost per investment b=C2=0.2,",
                  "demand elasticity c=C3=1.2: chaotic oscillations."],
        cite="Ma J.H., Chen Y.S. Study for the bifurcation topological structure and the global complicated character of a kind of nonlinear finance system. Appl. Math. Mech. 22 (2001) 1240-1251.",
        url="https://en.wikipedia.org/wiki/Chaos_theory", out=0.05, axes=("Y1", "Y3"), chaos=True),
]
